// A long buffer in the console: while following, only the newest rows are laid out; scrolling up
// leaves the view where it was and the whole buffer can be reached.

import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";

let device: PtyPair;
let vellox: Vellox;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  device = await openPtyPair();
  vellox = await startVellox({ extraPorts: [device.device] });
  browser = await launchBrowser();
  ({ page } = await openPage(browser, vellox.url));
  await page.locator(`select[aria-label="Port"] option[value="${device.device}"]`).waitFor({ state: "attached" });
  await page.locator('select[aria-label="Port"]').selectOption(device.device);
  await page.locator("button.vx-open-btn").click();
  await page.locator("input[data-filter-box]").waitFor();
});

afterAll(async () => {
  await browser?.close();
  await vellox?.stop();
  await device?.close();
});

const row = (text: string) => page.locator(".vx-console-row", { hasText: new RegExp(`^${text}$`) });
const shownLineNumbers = () =>
  page.evaluate(() => {
    const box = document.querySelector(".vx-console")?.getBoundingClientRect();
    if (!box) return [];
    return [...document.querySelectorAll<HTMLElement>(".vx-console-row")]
      .filter((r) => r.getBoundingClientRect().bottom > box.top + 1 && r.getBoundingClientRect().top < box.bottom - 1)
      .map((r) => Number(r.dataset.lineIndex));
  });

describe("long buffer", () => {
  it("scrolls up from the followed end of 5,000 lines to where it was, then to the first line", async () => {
    const lines = Array.from({ length: 5000 }, (_, i) => `row ${i}\r\n`).join("");
    await device.write(lines);
    await row("row 4999").waitFor();
    expect(Math.max(...(await shownLineNumbers()))).toBe(4999);

    await page.locator(".vx-console").hover();
    await page.mouse.wheel(0, -200);
    await page.locator('button[title="Resume live scrolling"]').waitFor();
    await expect.poll(async () => Math.min(...(await shownLineNumbers()))).toBeGreaterThan(4900);
    const shown = await shownLineNumbers();
    expect(Math.max(...shown)).toBeLessThan(4999);

    await page.locator(".vx-console").evaluate((el) => (el.scrollTop = 0));
    await row("row 0").waitFor();
    await expect.poll(async () => (await shownLineNumbers())[0]).toBe(0);

    await page.locator('button[title="Resume live scrolling"]').click();
    await expect.poll(async () => Math.max(...(await shownLineNumbers()))).toBe(4999);
  });
});
