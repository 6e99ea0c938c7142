// Journeys through the tab strip with four sessions open: the notes and comments switches in sight and
// answering a click in small windows, the keys that show the previous and the next tab, and the tabs
// reached and shown from the keyboard alone.

import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startShell, type ShellRun } from "./shellHarness";
import { eventually } from "./support/eventually";
import { openPortFromToolbar } from "./support/toolbar";

let run: ShellRun;
let page: Page;
let devices: string[];

const tab = (device: string) => page.locator(`[role="tab"][data-session-key="${device}"]`);
const activeTab = () => page.locator('[role="tab"][aria-selected="true"]').getAttribute("data-session-key");
const toggle = (label: string) => page.locator(".vx-tab-toggles button", { hasText: label });

beforeAll(async () => {
  run = await startShell(4);
  page = run.page;
  devices = run.ports.map((port) => port.device);
  for (const device of devices) {
    await openPortFromToolbar(page, device);
    await tab(device).waitFor();
  }
  // Each session records from the start, so its notes and comments can be opened.
  await eventually(async () => (await toggle("Comments").getAttribute("title")) === "Toggle comments", "the recording");
});

afterAll(async () => {
  await run?.stop();
});

/** Whether the control lies wholly inside the window and a click at its centre reaches it. */
async function reachable(label: string): Promise<string> {
  return toggle(label).evaluate((element) => {
    const r = element.getBoundingClientRect();
    const inside = r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
    const hit = inside ? document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) : null;
    const box = `${Math.round(r.left)},${Math.round(r.top)} ${Math.round(r.width)}×${Math.round(r.height)} in ${innerWidth}×${innerHeight}`;
    return !inside ? `outside at ${box}` : hit !== null && element.contains(hit) ? "reachable" : `covered at ${box}`;
  });
}

describe("tab strip in a small window", () => {
  it.each<[number, number]>([
    [700, 400],
    [800, 600],
  ])("at %i × %i keeps Notes and Comments in sight and answering a click", async (width, height) => {
    await page.setViewportSize({ width, height });
    for (const label of ["Notes", "Comments"]) {
      expect(await reachable(label), label).toBe("reachable");
      await toggle(label).click();
      await expect.poll(() => toggle(label).getAttribute("aria-pressed"), { message: label }).toBe("true");
      expect(await reachable(label), `${label} once open`).toBe("reachable");
      await toggle(label).click();
      await expect.poll(() => toggle(label).getAttribute("aria-pressed"), { message: label }).toBe("false");
    }
    // The tabs themselves scroll within their part of the strip; the page never scrolls sideways.
    expect(await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth)).toBe(0);
    await page.setViewportSize({ width: 1280, height: 800 });
  });
});

describe("tabs from the keyboard", () => {
  it("shows the next and the previous tab with Ctrl+] and Ctrl+[, going round at the ends", async () => {
    await tab(devices[0]!).click();
    await expect.poll(activeTab).toBe(devices[0]);
    for (const expected of [devices[1], devices[2], devices[3], devices[0]]) {
      await page.keyboard.press("Control+]");
      await expect.poll(activeTab).toBe(expected);
    }
    for (const expected of [devices[3], devices[2]]) {
      await page.keyboard.press("Control+[");
      await expect.poll(activeTab).toBe(expected);
    }
  });

  it("leaves the keys to a text field that has the focus", async () => {
    await tab(devices[1]!).click();
    await expect.poll(activeTab).toBe(devices[1]);
    const field = page.locator('input[aria-label="Send to device"]');
    await field.focus();
    await field.press("Control+]");
    await page.locator("input[data-filter-box]").focus();
    await page.keyboard.press("Control+]");
    // Had either been acted on, this step would land elsewhere.
    await page.locator("nav.vx-rail button").first().focus();
    await page.keyboard.press("Control+]");
    await expect.poll(activeTab).toBe(devices[2]);
  });

  it("reaches every tab with Tab, past the vault tree, and shows it with Enter, with a focus ring", async () => {
    await tab(devices[0]!).click();
    await page.locator('button[title="Help & shortcuts"]').focus();
    const reached: string[] = [];
    for (let step = 0; step < 80 && reached.length < devices.length; step++) {
      await page.keyboard.press("Tab");
      const key = await page.evaluate(() => document.activeElement?.getAttribute("data-session-key") ?? null);
      if (key !== null && !reached.includes(key)) reached.push(key);
    }
    expect(reached).toEqual(devices);
    const ring = await page.evaluate(() => getComputedStyle(document.activeElement as Element).outlineStyle);
    expect(ring).toBe("solid");
    await page.keyboard.press("Enter");
    await expect.poll(activeTab).toBe(devices[3]);
  });
});
