// Journeys through where a session's views stand while the pane does not follow the newest data, in a
// browser that draws scroll bars: each view of each session keeps its own place; a session first shown
// while paused shows its newest lines; a fast feed of bytes never stops a byte view by itself; the
// console's scroll bar can be taken whole, and dragged to the bottom while data streams it follows
// again; "Go Live" shows only where there is something newer to go to, and moves nothing.

import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openAppPage } from "./support/browser";
import { eventually } from "./support/eventually";
import { openPtyPair, type PtyPair } from "./support/pty";
import { openPortFromToolbar } from "./support/toolbar";
import { startVellox, type Vellox } from "./support/vellox";

let first: PtyPair;
let second: PtyPair;
let vellox: Vellox;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  first = await openPtyPair();
  second = await openPtyPair();
  vellox = await startVellox({ extraPorts: [first.device, second.device] });
  browser = await launchBrowser([], { scrollBars: true });
  page = await openAppPage(browser, vellox.url);
});

afterAll(async () => {
  await browser?.close();
  await vellox?.stop();
  await first?.close();
  await second?.close();
});

const goLive = () => page.locator('button[title="Resume live scrolling"]');
const mode = (name: string) => page.locator(".vx-pane-header button.vx-pane-button", { hasText: new RegExp(`^${name}$`) });
const tab = (device: PtyPair) => page.locator(`[role="tab"][data-session-key="${device.device}"]`);
const CONSOLE = ".vx-console";
const BYTE_LIST = ".vx-bytes-scroll:not([hidden])";
const nextFrame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));

/** `count` numbered lines "<name> <n>" from `from` on. */
const numbered = (name: string, from: number, count: number) =>
  Array.from({ length: count }, (_, i) => `${name} ${from + i}\r\n`).join("");

/** The lines the shown session holds, as its status bar counts them. */
async function linesHeld(): Promise<number> {
  const text = (await page.locator("[data-testid=stats-bar]").textContent()) ?? "";
  return Number(/([\d,]+) lines/.exec(text)?.[1].replace(/,/g, "") ?? 0);
}

interface Shown {
  /** The first row in sight (its line number, or its place in a byte list) and how far its top lies above the list's top. */
  row: string | null;
  offset: number;
}

/** The first row the user sees in the list at `selector`. */
function firstShown(selector: string): Promise<Shown> {
  return page.locator(selector).evaluate((el) => {
    const top = el.getBoundingClientRect().top;
    const rows = [...el.querySelectorAll("[data-line-index], .vx-bytes-slot")];
    const row = rows
      .filter((r) => r.getBoundingClientRect().bottom > top + 1)
      .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)[0];
    return {
      row: row?.getAttribute("data-line-index") ?? row?.getAttribute("data-index") ?? null,
      offset: Math.round((row?.getBoundingClientRect().top ?? 0) - top),
    };
  });
}

/** Whether the newest line in sight in the console ends with `text`. */
function newestShownIs(text: string): Promise<boolean> {
  return page.locator(CONSOLE).evaluate((el, text) => {
    const box = el.getBoundingClientRect();
    const shown = [...el.querySelectorAll("[data-line-index]")].filter((row) => {
      const r = row.getBoundingClientRect();
      return r.bottom > box.top && r.top < box.bottom - 1;
    });
    const newest = shown.sort((a, b) => Number(b.getAttribute("data-line-index")) - Number(a.getAttribute("data-line-index")))[0];
    return (newest?.querySelector(".vx-console-text")?.textContent ?? "").endsWith(text);
  }, text);
}

/** Pixels of the list at `selector` left below its visible part. */
function below(selector: string): Promise<number> {
  return page.locator(selector).evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight);
}

/** Waits until the list has stood still for two display frames (the wheel scrolls smoothly). */
async function atRest(selector: string): Promise<void> {
  const top = () => page.locator(selector).evaluate((el) => el.scrollTop);
  for (let last = await top(); ; ) {
    await nextFrame();
    await nextFrame();
    const now = await top();
    if (now === last) return;
    last = now;
  }
}

/** Turns the wheel up over the list at `selector` until "Go Live" shows, and waits for the list to rest. */
async function scrollUp(selector: string, by: number): Promise<Shown> {
  const box = (await page.locator(selector).boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, -by);
  await goLive().waitFor();
  await atRest(selector);
  return firstShown(selector);
}

describe("views that keep their place", () => {
  let place: Shown;

  beforeAll(async () => {
    await openPortFromToolbar(page, first.device);
    await page.locator("input[data-filter-box]").waitFor();
    await first.write(numbered("first", 0, 3000));
    await eventually(() => newestShownIs("first 2999"), "the console following to its newest line");
  });

  it("comes back to where the user left the console, from each other view", async () => {
    place = await scrollUp(CONSOLE, 600);
    expect(Number(place.row)).toBeGreaterThan(2500);
    for (const other of ["Hex", "Plot", "TTY", "Packets"]) {
      await mode(other).click();
      await mode("Console").click();
      await page.locator(`${CONSOLE} [data-line-index]`).first().waitFor();
      await atRest(CONSOLE);
      expect(await firstShown(CONSOLE), `back from ${other}`).toEqual(place);
    }
  });

  it("keeps the hex view's own place beside the console's", async () => {
    await mode("Hex").click();
    await page.locator(BYTE_LIST).waitFor();
    // Shown for the first time while paused: the newest bytes.
    await eventually(async () => (await below(BYTE_LIST)) < 2, "the hex view at its newest bytes");
    const hexPlace = await scrollUp(BYTE_LIST, 1500);
    await mode("Console").click();
    await page.locator(`${CONSOLE} [data-line-index]`).first().waitFor();
    await atRest(CONSOLE);
    expect(await firstShown(CONSOLE)).toEqual(place);
    await mode("Hex").click();
    await page.locator(`${BYTE_LIST} .vx-bytes-slot`).first().waitFor();
    await atRest(BYTE_LIST);
    expect(await firstShown(BYTE_LIST)).toEqual(hexPlace);
    await mode("Console").click();
  });

  it("shows a session opened while another is paused at its newest lines, and each session where it was", async () => {
    await openPortFromToolbar(page, second.device);
    await page.locator(`[role="tab"][data-session-key="${second.device}"].vx-tab-active`).waitFor();
    for (let written = 0; written < 2000; written += 500) {
      await second.write(numbered("second", written, 500));
      await eventually(async () => (await linesHeld()) === written + 500, `${written + 500} lines of the second session`);
    }
    await eventually(() => newestShownIs("second 1999"), "the second session's newest line in sight");
    expect(await goLive().count()).toBe(0);

    await tab(first).click();
    await page.locator(`${CONSOLE} [data-line-index]`).first().waitFor();
    await atRest(CONSOLE);
    expect(await firstShown(CONSOLE)).toEqual(place);

    await tab(second).click();
    await eventually(() => newestShownIs("second 1999"), "the second session's newest line in sight again");
    await tab(first).click();
  });
});

describe('"Go Live"', () => {
  it("shows only where a newer line lies below, and moves none of the header's buttons", async () => {
    // The console of the first session is paused above its newest lines.
    await goLive().waitFor();
    const hexButton = () => mode("Hex").evaluate((el) => el.getBoundingClientRect().left);
    const pausedAt = await hexButton();
    for (const other of ["TTY", "Plot"]) {
      await mode(other).click();
      await page.locator(".vx-pane-modes .vx-pane-button-on", { hasText: other }).waitFor();
      expect(await goLive().count(), other).toBe(0);
      expect(await hexButton(), other).toBe(pausedAt);
    }
    await mode("Console").click();
    await goLive().click();
    await eventually(async () => (await goLive().count()) === 0 && (await newestShownIs("first 2999")), "the console following");
    expect(await hexButton()).toBe(pausedAt);
  });
});

describe("a fast feed of bytes", () => {
  /** Whether "Go Live" has shown since the last call to `watchGoLive`. */
  const goLiveShown = () => page.evaluate(() => (window as unknown as { goLiveShown: boolean }).goLiveShown);
  const watchGoLive = () =>
    page.evaluate(() => {
      const w = window as unknown as { goLiveShown: boolean; goLiveWatch?: MutationObserver };
      w.goLiveShown = false;
      w.goLiveWatch?.disconnect();
      w.goLiveWatch = new MutationObserver(() => {
        if (document.querySelector('button[title="Resume live scrolling"]')) w.goLiveShown = true;
      });
      w.goLiveWatch.observe(document.body, { subtree: true, childList: true });
    });

  // How each view shows the short chunk: a card of 8 bytes, a frame of 8 bytes, a request with a good CRC.
  const lastRowIsTheShortChunk: Record<string, string> = {
    Hex: ".vx-hex-size",
    Packets: ".vx-packet-head",
    Modbus: '.vx-modbus-crc[title="CRC valid"]',
  };
  const shortChunkText: Record<string, RegExp> = { Hex: /^8 bytes$/, Packets: /·8B(·|$)/, Modbus: /✓/ };

  // 2 MB in 4 KB writes every 20 ms, about 200 KB a second; then a short chunk of its own.
  it.each(["Packets", "Hex", "Modbus"])("keeps the %s view following, its last row in sight", async (view) => {
    await mode(view).click();
    await page.locator(BYTE_LIST).waitFor();
    // Following from the start: End in the list.
    await page.locator(BYTE_LIST).focus();
    await page.keyboard.press("End");
    await eventually(async () => (await goLive().count()) === 0 && (await below(BYTE_LIST)) < 2, `the ${view} view following`);
    await watchGoLive();
    const started = Date.now();
    for (let sent = 0, n = 0; sent < 2 * 1024 * 1024; sent += 4096, n++) {
      const bytes = new Uint8Array(4096);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + n * 7) & 0xff;
      await first.write(bytes);
      const ahead = started + (n + 1) * 20 - Date.now();
      if (ahead > 0) await new Promise((resolve) => setTimeout(resolve, ahead));
    }
    // A chunk of its own: the device waits out the gap that ends a frame.
    await new Promise((resolve) => setTimeout(resolve, 50));
    await first.write(Uint8Array.from([1, 3, 0, 0, 0, 10, 0xc5, 0xcd]));
    await eventually(
      async () =>
        page.locator(BYTE_LIST).evaluate(
          (el, { part, text }) => {
            const slots = [...el.querySelectorAll(".vx-bytes-slot")];
            const last = slots.sort((a, b) => Number(b.getAttribute("data-index")) - Number(a.getAttribute("data-index")))[0];
            const row = last?.getBoundingClientRect();
            const atBottom = el.scrollHeight - el.scrollTop - el.clientHeight < 2;
            const inSight = !!row && row.top < el.getBoundingClientRect().bottom;
            return atBottom && inSight && new RegExp(text).test(last.querySelector(part)?.textContent ?? "");
          },
          { part: lastRowIsTheShortChunk[view], text: shortChunkText[view].source },
        ),
      `the ${view} view's last row, the short chunk, in sight`,
      120_000,
    );
    expect(await goLiveShown()).toBe(false);
  }, 240_000);
});

describe("the console's scroll bar", () => {
  /** The console's box, its scroll bar's width and where it is scrolled. */
  const geometry = () =>
    page.locator(CONSOLE).evaluate((el: HTMLElement) => {
      const box = el.getBoundingClientRect();
      return {
        left: box.left,
        top: box.top,
        right: box.right,
        bottom: box.bottom,
        bar: el.offsetWidth - el.clientWidth,
        scrollTop: el.scrollTop,
        scrollHeight: el.scrollHeight,
        clientHeight: el.clientHeight,
      };
    });

  it("is drawn whole above the input bar, and its bottom is the console's to grab", async () => {
    await mode("Console").click();
    const console = await geometry();
    expect(console.bar).toBeGreaterThan(0);
    const inputTop = await page.locator(".vx-inputbar").evaluate((el) => el.getBoundingClientRect().top);
    expect(console.bottom).toBeLessThanOrEqual(inputTop);
    const hit = await page.evaluate(
      ({ x, y }) => {
        const el = document.elementFromPoint(x, y);
        return el?.matches(".vx-console") ?? false;
      },
      { x: console.right - console.bar / 2, y: console.bottom - 3 },
    );
    expect(hit).toBe(true);
  });

  it.each(["streaming", "stopped"])("dragged from the top to the bottom follows again, small steps moving the view, %s", async (state) => {
    let next = 3000;
    let streaming = state === "streaming";
    const feed = (async () => {
      // 20 lines a second.
      while (streaming) {
        await first.write(numbered("first", next++, 1));
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    })();
    try {
      await mode("Console").click();
      await page.locator(CONSOLE).focus();
      await page.keyboard.press("Home");
      await goLive().waitFor();
      await eventually(async () => (await geometry()).scrollTop === 0, "the console at its top");

      const start = await geometry();
      const x = start.right - start.bar / 2;
      // The thumb begins under the scroll bar's up arrow, as tall as the arrow is wide at least.
      let y = start.top + start.bar + 4;
      await page.mouse.move(x, y);
      await page.mouse.down();
      let top = start.scrollTop;
      for (let step = 0; step < 3; step++) {
        y += 6;
        await page.mouse.move(x, y);
        await eventually(async () => (await geometry()).scrollTop > top, `the view moved by a small step (${step})`, 10_000);
        top = (await geometry()).scrollTop;
      }
      for (const to of [start.top + start.clientHeight / 2, start.bottom + 40]) {
        await page.mouse.move(x, to, { steps: 8 });
        await eventually(async () => (await geometry()).scrollTop > top, "the view moved down", 10_000);
        top = (await geometry()).scrollTop;
      }
      const held = await geometry();
      expect(held.scrollHeight - held.scrollTop - held.clientHeight).toBeLessThan(2);
      await page.mouse.up();

      await eventually(async () => (await goLive().count()) === 0, "the console following again");
      await first.write(numbered("first", next++, 1));
      await eventually(() => newestShownIs(`first ${next - 1}`), "the newest line in sight");
    } finally {
      streaming = false;
      await feed;
    }
  }, 120_000);
});
