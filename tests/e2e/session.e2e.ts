// Journeys through the session pane over pseudo-terminal ports: the device's
// coloured lines in the console, the filter, highlight rules, and what the
// input bar sends back to the device.

import type { Browser, Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";

let pty: PtyPair | null = null;
let vellox: Vellox | null = null;
let browser: Browser | null = null;

afterEach(async () => {
  await browser?.close();
  await vellox?.stop();
  await pty?.close();
  browser = null;
  vellox = null;
  pty = null;
});

/** What the program wrote to the port since the last call, read on the device's side: `count` bytes. */
function deviceReader(device: PtyPair) {
  let taken = 0;
  return async (count: number): Promise<number[]> => {
    const received = await device.readUntil((all) => all.length >= taken + count);
    const bytes = [...received.subarray(taken, taken + count)];
    taken += count;
    return bytes;
  };
}

/** The real program with one pseudo-terminal port, opened as a session from the toolbar. */
async function openSession(): Promise<{ page: Page; device: PtyPair }> {
  const device = await openPtyPair();
  pty = device;
  vellox = await startVellox({ extraPorts: [device.device] });
  browser = await launchBrowser();
  const { page } = await openPage(browser, vellox.url);
  await openPortFromToolbar(page, device.device);
  await page.locator("input[data-filter-box]").waitFor();
  return { page, device };
}

const row = (page: Page, text: string) => page.locator(".vx-console-row", { hasText: text });
const input = (page: Page) => page.locator('input[aria-label="Send to device"]');

/** Milliseconds into the UTC day of an hh:mm:ss.sss text. */
function msOfDay(text: string): number {
  const m = /^(\d\d):(\d\d):(\d\d)\.(\d{3})$/.exec(text);
  if (!m) throw new Error(`not a time of day: ${text}`);
  return ((Number(m[1]) * 60 + Number(m[2])) * 60 + Number(m[3])) * 1000 + Number(m[4]);
}

describe("session pane", () => {
  it("shows the device's ANSI colours and UTC time stamps, filters with marks and tints by a highlight rule", async () => {
    const { page, device } = await openSession();
    const before = Date.now();
    await device.write("\x1b[31mERR \x1b[0mok\r\ntemp=21\r\n\x1b[2Ktemp=22\r\n\x1b[1;32mboot done\x1b[0m\r\n");
    await row(page, "boot done").waitFor();
    const after = Date.now();

    const red = row(page, "ERR ok").locator("span[style]", { hasText: "ERR" });
    expect(await red.evaluate((el) => getComputedStyle(el).color)).toBe("rgb(187, 0, 0)");
    const green = row(page, "boot done").locator("span[style]", { hasText: "boot done" });
    expect(await green.evaluate((el) => [getComputedStyle(el).color, getComputedStyle(el).fontWeight])).toEqual(["rgb(0, 187, 0)", "700"]);
    expect(await row(page, "temp=22").locator(".vx-console-text").textContent()).toBe("temp=22");

    const stamp = msOfDay((await row(page, "temp=21").locator(".vx-console-time").textContent()) ?? "");
    const day = 86_400_000;
    const offset = (stamp - (before % day) + day) % day;
    expect(offset).toBeLessThanOrEqual(after - before + 1000);

    await page.locator("input[data-filter-box]").fill("TEMP");
    await expect.poll(() => page.locator("[data-testid=filter-counter]").textContent()).toBe("2/4");
    expect(await page.locator(".vx-console-row").count()).toBe(2);
    expect(await page.locator(".vx-console-row mark").allTextContents()).toEqual(["temp", "temp"]);

    await page.locator('button[title="Plain — click for regex"]').click();
    await page.locator("input[data-filter-box]").fill("temp=2(1");
    await expect.poll(() => page.locator("[data-testid=filter-counter]").textContent()).toBe("err");
    expect(await page.locator(".vx-console-row").count()).toBe(4);
    await page.locator("input[data-filter-box]").press("Escape");
    await expect.poll(() => page.locator("[data-testid=filter-counter]").count()).toBe(0);

    await page.locator('button[title="Highlight & variable rules"]').click();
    await page.locator("button", { hasText: "+ Add rule" }).click();
    await page.locator('input[placeholder="pattern…"]').fill("err");
    await expect.poll(() => row(page, "ERR ok").getAttribute("data-rule")).toBe("red");
    expect(await row(page, "ERR ok").evaluate((el) => getComputedStyle(el).backgroundColor)).toBe("rgba(239, 68, 68, 0.13)");
    expect(await row(page, "temp=21").getAttribute("data-rule")).toBeNull();
    expect(await page.locator('button[title="Highlight & variable rules"]').textContent()).toBe("Rules · 1");
    const stored = await page.evaluate(() => localStorage.getItem("serial_highlight_rules"));
    expect(JSON.parse(stored ?? "[]")).toMatchObject([{ pattern: "err", color: "red", enabled: true, isRegex: false }]);
  });

  it("sends typed lines with the chosen line ending, hex bytes exactly, control keys, and recalls history", async () => {
    const { page, device } = await openSession();
    const read = deviceReader(device);
    const field = input(page);

    await field.fill("AT");
    await field.press("Enter");
    expect(await read(3)).toEqual([0x41, 0x54, 0x0a]);
    await expect.poll(() => field.inputValue()).toBe("");
    await row(page, "AT").locator(".vx-console-tag", { hasText: "TX" }).waitFor();

    await page.locator('button[title="Click to cycle line ending"]').click();
    await expect.poll(() => page.locator('button[title="Click to cycle line ending"]').textContent()).toBe("\\r\\n");
    await field.fill("AT+GMR");
    await field.press("Enter");
    expect(await read(8)).toEqual([...Buffer.from("AT+GMR\r\n")]);

    await page.locator('button[title="Text mode — click for hex"]').click();
    await field.fill("03 0a:FF 00");
    await field.press("Enter");
    expect(await read(4)).toEqual([0x03, 0x0a, 0xff, 0x00]);

    await field.fill("3 0A");
    await field.press("Enter");
    await expect.poll(() => field.getAttribute("aria-invalid")).toBe("true");
    expect(await field.inputValue()).toBe("3 0A");

    await field.fill("");
    await field.press("Control+c");
    expect(await read(1)).toEqual([0x03]);
    // A control key's byte shows as the recording holds it: its hex.
    await page.locator(".vx-console-text", { hasText: /^TX03$/ }).waitFor();

    await field.press("ArrowUp");
    await expect.poll(() => field.inputValue()).toBe("03 0a:FF 00");
    await field.press("ArrowUp");
    await expect.poll(() => field.inputValue()).toBe("AT+GMR");
    await field.press("ArrowUp");
    await expect.poll(() => field.inputValue()).toBe("AT");
    await field.press("ArrowUp");
    expect(await field.inputValue()).toBe("AT");
    await field.press("ArrowDown");
    await field.press("ArrowDown");
    await field.press("ArrowDown");
    await expect.poll(() => field.inputValue()).toBe("");
  });

  it("clears the screen with Ctrl+L, keeps the lines for the filter, and shows a console in each half of the split view", async () => {
    const { page, device } = await openSession();
    await device.write("alpha\r\nbeta\r\n");
    await row(page, "beta").waitFor();

    await page.locator(".vx-console").click();
    await page.keyboard.press("Control+l");
    await page.getByText("Waiting for data…").waitFor();
    await page.locator("input[data-filter-box]").fill("alpha");
    await row(page, "alpha").waitFor();
    await page.locator("input[data-filter-box]").fill("");
    await page.getByText("Waiting for data…").waitFor();
    await device.write("gamma\r\n");
    await row(page, "gamma").waitFor();
    expect(await page.locator(".vx-console-row").count()).toBe(1);

    await page.locator('button[title="Split into two panes"]').click();
    // The top half opens on the plot.
    await page.locator("[data-testid=pane-half-top] .vx-half-strip button", { hasText: "Console" }).click();
    await page.locator("[data-testid=pane-half-top] .vx-console").waitFor();
    expect(await page.locator("[data-testid=pane-half-bottom] .vx-console-row", { hasText: "gamma" }).count()).toBe(1);
    expect(await input(page).count()).toBe(0);
    await page.locator("[data-testid=pane-half-top] input[data-filter-box]").fill("beta");
    await page.locator("[data-testid=pane-half-bottom] .vx-console-row", { hasText: "beta" }).waitFor();
    await page.locator('button[title="Exit split view"]').click();
    expect(await page.locator("input[data-filter-box]").inputValue()).toBe("beta");
    await input(page).waitFor();
  });

  it("stops following new lines once scrolled up, keeps the view still, and goes live again", async () => {
    const { page, device } = await openSession();
    const lines = (from: number, count: number) => Array.from({ length: count }, (_, i) => `line ${from + i}\r\n`).join("");
    await device.write(lines(0, 300));
    await row(page, "line 299").waitFor();
    const firstVisible = () =>
      page.evaluate(() => {
        const top = document.querySelector(".vx-console")?.getBoundingClientRect().top ?? 0;
        const rows = [...document.querySelectorAll(".vx-console-row")].filter((r) => r.getBoundingClientRect().bottom > top + 1);
        return rows[0]?.getAttribute("data-line-index") ?? null;
      });

    await page.locator(".vx-console").hover();
    await page.mouse.wheel(0, -600);
    await page.locator('button[title="Resume live scrolling"]').waitFor();
    // The wheel scrolls smoothly: wait for the view to come to rest.
    let before = await firstVisible();
    for (let settled = false; !settled; ) {
      await page.waitForTimeout(100);
      const now = await firstVisible();
      settled = now === before && now !== null;
      before = now;
    }
    await device.write(lines(300, 100));
    await expect.poll(() => page.locator("[data-testid=stats-bar]").textContent()).toContain("400 lines");
    expect(await firstVisible()).toBe(before);

    await page.locator('button[title="Resume live scrolling"]').click();
    await row(page, "line 399").waitFor();
    await expect.poll(() => page.locator('button[title="Resume live scrolling"]').count()).toBe(0);
    await device.write(lines(400, 50));
    await expect.poll(() => row(page, "line 449").isVisible()).toBe(true);
  });
  it("keeps 20 rows drawn above a followed console, and in raw mode takes the keys into the console area itself", async () => {
    const { page, device } = await openSession();
    const fromDevice = deviceReader(device);
    const lines = (from: number, count: number) => Array.from({ length: count }, (_, i) => `line ${from + i}\r\n`).join("");
    await device.write(lines(0, 300));
    await row(page, "line 299").waitFor();
    const rowsAboveView = () =>
      page.evaluate(() => {
        const top = document.querySelector(".vx-console")?.getBoundingClientRect().top ?? 0;
        return [...document.querySelectorAll(".vx-console-row")].filter((r) => r.getBoundingClientRect().bottom <= top).length;
      });
    await expect.poll(rowsAboveView).toBe(20);

    await page.locator('button[title^="Input Mode"]').click();
    await page.locator('[role="menuitemradio"]', { hasText: "Raw mode" }).click();
    await row(page, "line 290").click();
    const focus = () =>
      page.evaluate(() => ({
        onArea: document.activeElement?.matches("[data-raw-area]") ?? false,
        ringsInside: document.querySelectorAll("[data-raw-area] :focus-visible").length,
        areaOutline: getComputedStyle(document.querySelector("[data-raw-area]") as Element).outlineStyle,
      }));
    expect(await focus()).toEqual({ onArea: true, ringsInside: 0, areaOutline: "none" });
    expect(await page.getByTestId("raw-echo").textContent()).toBe("RAWtyping…");

    for (const key of ["PageUp", "Home", "ArrowUp"]) await page.keyboard.press(key);
    expect(await fromDevice(10)).toEqual([27, 91, 53, 126, 27, 91, 72, 27, 91, 65]);
    // Still following: the next line shows at the bottom and "Go Live" is not offered.
    await device.write(lines(300, 1));
    await expect.poll(() => row(page, "line 300").isVisible()).toBe(true);
    expect(await page.locator('button[title="Resume live scrolling"]').count()).toBe(0);
    expect(await focus()).toEqual({ onArea: true, ringsInside: 0, areaOutline: "none" });
  });
});
