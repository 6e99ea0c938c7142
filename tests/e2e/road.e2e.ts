// A long buffer in the console: while following, only the newest rows are laid out; scrolling up
// lays out the whole list and leaves the view where it was.

import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";

let device: PtyPair;
let vellox: Vellox;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  device = await openPtyPair();
  vellox = await startVellox({ extraPorts: [device.device] });
  browser = await launchBrowser();
  ({ page } = await openPage(browser, vellox.url));
  await openPortFromToolbar(page, device.device);
  await page.locator("input[data-filter-box]").waitFor();
});

afterAll(async () => {
  await browser?.close();
  await vellox?.stop();
  await device?.close();
});

const row = (n: number) => page.locator(".vx-console-text", { hasText: new RegExp(`^row ${n}$`) });
const shownLineNumbers = () =>
  page.evaluate(() => {
    const box = document.querySelector(".vx-console")?.getBoundingClientRect();
    if (!box) return [];
    return [...document.querySelectorAll<HTMLElement>(".vx-console-row")]
      .filter((r) => r.getBoundingClientRect().bottom > box.top + 1 && r.getBoundingClientRect().top < box.bottom - 1)
      .map((r) => Number(/^row (\d+)$/.exec(r.querySelector(".vx-console-text")?.textContent ?? "")?.[1] ?? NaN));
  });

describe("long buffer", () => {
  it("leaves the followed end of 5,000 lines where it was and follows again", async () => {
    const lines = Array.from({ length: 5000 }, (_, i) => `row ${i}\r\n`).join("");
    await device.write(lines);
    await row(4999).waitFor();
    expect(Math.max(...(await shownLineNumbers()))).toBe(4999);

    await page.locator(".vx-console").hover();
    await page.mouse.wheel(0, -200);
    await page.locator('button[title="Resume live scrolling"]').waitFor();
    // Leaving the followed end lays out the whole list: the view stays near the end, not thrown elsewhere.
    await page.waitForTimeout(500);
    expect(Math.min(...(await shownLineNumbers()))).toBeGreaterThan(4900);

    await page.locator('button[title="Resume live scrolling"]').click();
    await expect.poll(async () => Math.max(...(await shownLineNumbers()))).toBe(4999);
  });
});
