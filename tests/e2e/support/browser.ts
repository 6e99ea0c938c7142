// Debian's Chromium driven by playwright-core, with the locale and time zone the journeys expect.
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";

/** `extraArgs` are added to Chromium's command line (for instance "--disable-webgl"). */
export const CHROMIUM = "/usr/bin/chromium";

/** A quiet headless Chromium: no GPU, no background fetching, no first-run pages. */
export const QUIET_CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

export interface LaunchOptions {
  /**
   * Draw scroll bars, as a desktop browser does: a headless one hides them (playwright-core asks it
   * to), and a journey that takes a scroll bar needs it there.
   */
  scrollBars?: boolean;
}

export async function launchBrowser(extraArgs: string[] = [], options: LaunchOptions = {}): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [...QUIET_CHROMIUM_ARGS, ...extraArgs],
    ignoreDefaultArgs: options.scrollBars ? ["--hide-scrollbars"] : undefined,
  });
}

export interface ContextOptions {
  /**
   * Whether pages start as seen the first-run walkthrough (the default), so it does not cover
   * them; false leaves local storage as a first start finds it.
   */
  onboarded?: boolean;
}

/** Pages of `context` start as seen the first-run walkthrough. */
export async function skipWalkthrough(context: BrowserContext): Promise<void> {
  await context.addInitScript(() => {
    try {
      if (localStorage.getItem("serial_onboarded") === null) localStorage.setItem("serial_onboarded", "1");
    } catch {
      // a page without storage (about:blank) has no walkthrough either
    }
  });
}

/** A fresh context (own local storage) in en-US and UTC. */
export async function newContext(browser: Browser, options: ContextOptions = {}): Promise<BrowserContext> {
  const context = await browser.newContext({
    locale: "en-US",
    timezoneId: "UTC",
    viewport: { width: 1280, height: 800 },
  });
  if (options.onboarded ?? true) await skipWalkthrough(context);
  return context;
}

/** Opens `url` in a fresh context; page errors are collected in `errors`. */
export async function openPage(
  browser: Browser,
  url: string,
  options: ContextOptions = {},
): Promise<{ page: Page; errors: string[] }> {
  const context = await newContext(browser, options);
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  return { page, errors };
}

/** A page of the program at `url` in a fresh context, once its vault browser shows. */
export async function openAppPage(browser: Browser, url: string): Promise<Page> {
  const page = await (await newContext(browser)).newPage();
  await page.goto(url);
  await page.locator('[data-testid="vault-browser"]').waitFor();
  return page;
}
