// One shell journey's world: the real program in its loopback bridge mode with pseudo-terminal
// ports, and Chromium showing its main window.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { launchBrowser, newContext } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { openPortFromToolbar } from "./support/toolbar";
import { startVellox } from "./support/vellox";

export interface ShellRun {
  url: string;
  home: string;
  ports: PtyPair[];
  browser: Browser;
  context: BrowserContext;
  page: Page;
  stop: () => Promise<void>;
}

/** Starts `vellox --serve` with `portCount` virtual ports and opens its address in Chromium. */
export async function startShell(portCount: number): Promise<ShellRun> {
  const ports: PtyPair[] = [];
  for (let i = 0; i < portCount; i++) ports.push(await openPtyPair());
  const vellox = await startVellox({ extraPorts: ports.map((p) => p.device) });
  const browser = await launchBrowser();
  const context = await newContext(browser);
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(vellox.url);
  const stop = async () => {
    await browser.close().catch(() => undefined);
    await vellox.stop();
    for (const p of ports) await p.close();
  };
  return { url: vellox.url, home: vellox.home, ports, browser, context, page, stop };
}

/** Starts the program with one virtual port and opens it from the toolbar; the session pane is shown. */
export async function startShellWithSession(): Promise<ShellRun & { device: PtyPair }> {
  const run = await startShell(1);
  const device = run.ports[0]!;
  await openPortFromToolbar(run.page, device.device);
  await run.page.locator("input[data-filter-box]").waitFor();
  return { ...run, device };
}

/** Shows a side view (the rail's buttons toggle, and the shown view is remembered across a reload). */
export async function showSideView(page: Page, view: string): Promise<void> {
  const button = page.locator(`nav.vx-rail button[aria-label="${view}"]`);
  await button.waitFor();
  if ((await button.getAttribute("aria-pressed")) !== "true") await button.click();
}
