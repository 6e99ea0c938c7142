// Debian's Chromium driven by playwright-core, with the locale and time zone the journeys expect.
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";

/** `extraArgs` are added to Chromium's command line (for instance "--disable-webgl"). */
export async function launchBrowser(extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
      ...extraArgs,
    ],
  });
}

/** A fresh context (own local storage) in en-US and UTC. */
export async function newContext(browser: Browser): Promise<BrowserContext> {
  return browser.newContext({ locale: "en-US", timezoneId: "UTC", viewport: { width: 1280, height: 800 } });
}

/** Opens `url` in a fresh context; page errors are collected in `errors`. */
export async function openPage(browser: Browser, url: string): Promise<{ page: Page; errors: string[] }> {
  const context = await newContext(browser);
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  return { page, errors };
}
