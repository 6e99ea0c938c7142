// Journeys through what the user's hands meet in a session: scrolling the console and the hex view
// away from the newest data and back down (wheel, keys, a scroll set by script), while the device
// streams and once it stopped; keys typed fast in the TTY view reaching the device as typed; and a
// start of the main window in which no call fails.

import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, newContext } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";

let device: PtyPair;
let vellox: Vellox;
let browser: Browser;
let page: Page;
/** Every command the page called, in order; those answered, and those answered with a failure. */
const called: string[] = [];
const answered: string[] = [];
const failed: string[] = [];
/** The next line number the device sends. */
let nextLine = 0;

const commandOf = (url: string) => /\/ipc\/([^/?]+)$/.exec(new URL(url).pathname)?.[1];

beforeAll(async () => {
  device = await openPtyPair();
  vellox = await startVellox({ extraPorts: [device.device] });
  browser = await launchBrowser(["--disable-webgl"]);
  page = await (await newContext(browser)).newPage();
  page.on("request", (request) => {
    const command = commandOf(request.url());
    if (command) called.push(decodeURIComponent(command));
  });
  page.on("response", (response) => {
    const command = commandOf(response.url());
    if (!command) return;
    answered.push(decodeURIComponent(command));
    if (!response.ok()) failed.push(`${decodeURIComponent(command)} ${response.status()}`);
  });
  await page.goto(vellox.url);
});

afterAll(async () => {
  await browser?.close();
  await vellox?.stop();
  await device?.close();
});

/** The device's next `count` numbered lines. */
function lines(count: number): string {
  let text = "";
  for (let i = 0; i < count; i++) text += `line ${nextLine++}\r\n`;
  return text;
}

/** Writes `count` lines every `everyMs` until stopped (100 lines a second unless told). */
function stream(count = 5, everyMs = 50): { stop: () => Promise<void> } {
  let running = true;
  const done = (async () => {
    while (running) {
      await device.write(lines(count));
      await new Promise((resolve) => setTimeout(resolve, everyMs));
    }
  })();
  return {
    stop: async () => {
      running = false;
      await done;
    },
  };
}

const goLive = () => page.locator('button[title="Resume live scrolling"]');
const mode = (name: string) => page.locator(".vx-pane-header button.vx-pane-button", { hasText: new RegExp(`^${name}$`) });

interface ScrollView {
  name: string;
  mode: string;
  /** The scrolling list. */
  selector: string;
  /** Its rows, each with its place in the list in `attribute`. */
  rows: string;
  attribute: string;
}

const views: ScrollView[] = [
  { name: "console", mode: "Console", selector: ".vx-console", rows: ".vx-console-row", attribute: "data-line-index" },
  { name: "hex view", mode: "Hex", selector: ".vx-bytes-scroll:not([hidden])", rows: ".vx-bytes-slot", attribute: "data-index" },
];

interface Place {
  top: number;
  /** Pixels left below the visible part. */
  below: number;
  view: number;
}

function placeOf(view: ScrollView): Promise<Place> {
  return page.locator(view.selector).evaluate((el) => ({
    top: el.scrollTop,
    below: el.scrollHeight - el.scrollTop - el.clientHeight,
    view: el.clientHeight,
  }));
}

/** The first row the user sees in the list and how far its top lies from the list's top. */
function firstShown(view: ScrollView): Promise<{ row: string | null; offset: number }> {
  return page.locator(view.selector).evaluate(
    (el, { rows, attribute }) => {
      const top = el.getBoundingClientRect().top;
      const first = [...el.querySelectorAll(rows)].find((row) => row.getBoundingClientRect().bottom > top + 1);
      return { row: first?.getAttribute(attribute) ?? null, offset: Math.round((first?.getBoundingClientRect().top ?? 0) - top) };
    },
    { rows: view.rows, attribute: view.attribute },
  );
}

/** Waits until the list has come to rest (the wheel and keys scroll smoothly) and gives its place. */
async function restingPlace(view: ScrollView): Promise<Place> {
  let last = await placeOf(view);
  for (;;) {
    // Two display frames without a change.
    await nextFrame();
    await nextFrame();
    const now = await placeOf(view);
    if (now.top === last.top) return now;
    last = now;
  }
}

async function following(): Promise<void> {
  await expect.poll(() => goLive().count(), { timeout: 10_000 }).toBe(0);
}

async function leftTheBottom(view: ScrollView, furtherThan: number): Promise<Place> {
  await goLive().waitFor();
  await expect.poll(async () => (await placeOf(view)).below, { timeout: 10_000 }).toBeGreaterThan(furtherThan);
  return restingPlace(view);
}

/** The newest line number shown by the console (its last row inside the visible part). */
function lastVisibleLine(): Promise<number> {
  return page.evaluate(() => {
    const box = document.querySelector(".vx-console")!.getBoundingClientRect();
    const shown = [...document.querySelectorAll(".vx-console-row")].filter((row) => {
      const r = row.getBoundingClientRect();
      return r.bottom > box.top && r.top < box.bottom - 1;
    });
    return Number(shown.at(-1)?.getAttribute("data-line-index") ?? -1);
  });
}

const nextFrame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));

/** The lines the session holds, as its status bar counts them. */
function linesInStore(): Promise<number> {
  return page.evaluate(() => {
    const text = document.querySelector("[data-testid=stats-bar]")?.textContent ?? "";
    return Number(/([\d,]+) lines/.exec(text)?.[1].replace(/,/g, "") ?? 0);
  });
}

/** Waits until the device's lines so far are all in the session. */
async function allLinesIn(): Promise<void> {
  const deadline = Date.now() + 10_000;
  while ((await linesInStore()) < nextLine) {
    if (Date.now() > deadline) throw new Error(`the session holds ${await linesInStore()} of ${nextLine} lines`);
    await nextFrame();
  }
}

/** Scrolls back down with `gesture` until following again; each step must move the view down. */
async function downUntilFollowing(view: ScrollView, gesture: () => Promise<void>): Promise<void> {
  for (let step = 0; (await goLive().count()) > 0; step++) {
    expect(step, "gestures until the bottom").toBeLessThan(400);
    const before = await restingPlace(view);
    await gesture();
    if ((await goLive().count()) === 0) break;
    const after = await restingPlace(view);
    // New data only adds below, so moving down is the gesture's doing, and it moves while away.
    expect(after.top, `${view.name}: scrolled down from ${before.top}`).toBeGreaterThan(before.top);
  }
  await following();
}

describe("start of the main window", () => {
  it("calls nothing that fails: the vault is opened before its tree, macros and orphans are read", async () => {
    const started = ["init_vault", "get_vault_tree", "list_macros", "scan_autolog_orphans", "get_ws_status", "list_ports"];
    await expect.poll(() => started.every((c) => answered.includes(c)), { timeout: 30_000 }).toBe(true);
    expect(failed).toEqual([]);
    const first = (command: string) => called.indexOf(command);
    for (const after of ["get_vault_tree", "list_macros", "scan_autolog_orphans"]) {
      expect(first(after), after).toBeGreaterThan(first("init_vault"));
    }
  });
});

describe("a session of numbered lines", () => {
  beforeAll(async () => {
    await openPortFromToolbar(page, device.device);
    await page.locator("input[data-filter-box]").waitFor();
    await device.write(lines(2000));
    await allLinesIn();
  });

  describe.each(views)("scrolling the $name", (view) => {
    const list = () => page.locator(view.selector);

    // While 100 lines a second come in, the list grows by about 2,000 px a second: the user's steps
    // down must outrun it to reach the bottom.
    it.each([
      ["streaming", 4000, 8],
      ["stopped", 200, 1],
    ])("moves both ways by wheel, keys and script, and follows again at the bottom, %s", async (state, wheelStep, pagesStep) => {
      await mode(view.mode).click();
      await list().waitFor();
      if ((await goLive().count()) > 0) await goLive().click();
      await following();
      const feed = state === "streaming" ? stream() : null;
      try {
        const box = (await list().boundingBox())!;
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);

        // Wheel up leaves the bottom; wheel down moves back down and follows again at the bottom.
        await page.mouse.wheel(0, -1500);
        await leftTheBottom(view, 600);
        await downUntilFollowing(view, () => page.mouse.wheel(0, wheelStep));

        // Page Up leaves; Page Down goes back down a page at a time.
        await list().click({ position: { x: box.width / 2, y: box.height / 2 } });
        await page.keyboard.press("PageUp");
        await page.keyboard.press("PageUp");
        await leftTheBottom(view, 300);
        await downUntilFollowing(view, async () => {
          for (let i = 0; i < pagesStep; i++) await page.keyboard.press("PageDown");
        });

        // Home goes to the top, the arrows move a row, End follows again.
        await page.keyboard.press("Home");
        await leftTheBottom(view, 1000);
        await expect.poll(async () => (await placeOf(view)).top, { timeout: 10_000 }).toBeLessThan(1);
        await page.keyboard.press("ArrowDown");
        await expect.poll(async () => (await placeOf(view)).top, { timeout: 10_000 }).toBeGreaterThan(10);
        await page.keyboard.press("ArrowUp");
        await expect.poll(async () => (await placeOf(view)).top, { timeout: 10_000 }).toBeLessThan(1);
        await page.keyboard.press("End");
        await following();
        await expect.poll(async () => (await placeOf(view)).below, { timeout: 10_000 }).toBeLessThan(50);

        // A place set by script holds away from the bottom while data comes (the rows seen stay where
        // they are), and the bottom set by script follows again.
        await list().evaluate((el) => {
          el.scrollTop = Math.round((el.scrollHeight - el.clientHeight) / 2);
        });
        await goLive().waitFor();
        await restingPlace(view);
        const shown = await firstShown(view);
        expect(shown.row).not.toBeNull();
        if (feed === null) await device.write(lines(50));
        await allLinesIn();
        await restingPlace(view);
        expect(await firstShown(view)).toEqual(shown);
        // Rows drawn at the bottom for the first time may measure taller than their estimate and push the
        // bottom on after the scroll reached it, as new data does: the script, like a user, goes down again.
        await downUntilFollowing(view, () =>
          list().evaluate((el) => {
            el.scrollTop = el.scrollHeight;
          }),
        );
      } finally {
        await feed?.stop();
      }
      // Following, the newest data shows at the bottom.
      await device.write(lines(20));
      await allLinesIn();
      if (view.mode === "Console") await expect.poll(lastVisibleLine, { timeout: 10_000 }).toBe(nextLine - 1);
      else await expect.poll(async () => (await placeOf(view)).below, { timeout: 10_000 }).toBeLessThan(50);
    }, 180_000);

    it("holds a quick burst of wheel movement away from the bottom while data streams in", async () => {
      await mode(view.mode).click();
      await list().waitFor();
      // A line at a time: the view follows a fold in nearly every display frame.
      const feed = stream(1, 10);
      try {
        const box = (await list().boundingBox())!;
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        for (let round = 0; round < 8; round++) {
          if ((await goLive().count()) > 0) await goLive().click();
          await following();
          await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
          for (let i = 0; i < 4; i++) await page.mouse.wheel(0, -40);
          await goLive().waitFor();
          expect((await restingPlace(view)).below, `round ${round}`).toBeGreaterThan(50);
          // Data that arrives meanwhile does not bring the view back down.
          const seen = nextLine;
          await expect.poll(linesInStore, { timeout: 10_000 }).toBeGreaterThan(seen + 10);
          expect(await goLive().count(), `round ${round}`).toBe(1);
          expect((await restingPlace(view)).below, `round ${round}`).toBeGreaterThan(50);
        }
      } finally {
        await feed.stop();
      }
    }, 180_000);
  });

  describe("keys typed fast in the TTY view", () => {
    let taken = 0;
    /** The next `count` bytes the device received, as text. */
    async function fromDevice(count: number): Promise<string> {
      const received = await device.readUntil((all) => all.length >= taken + count);
      const text = received.subarray(taken, taken + count).toString("latin1");
      taken += count;
      return text;
    }
    /** The sends the page made, once at least `atLeast` were seen and all seen were answered (the page's events reach us late). */
    async function sendCalls(atLeast = 0): Promise<number> {
      const count = (list: string[]) => list.filter((c) => c === "send_bytes").length;
      await expect.poll(() => count(called) >= atLeast && count(answered) === count(called), { timeout: 10_000 }).toBe(true);
      return count(called);
    }

    it("reach the device in the order typed, each once, and a paste goes as one send", async () => {
      await mode("TTY").click();
      await page.locator(".tty-view .xterm-rows").waitFor();
      await page.locator(".tty-view .xterm").click();
      const commands = ["ls -la /tmp/xp", "less /var/log/syslog", "echo 0123456789abcdef", "vim ~/.profile", "top -d 1"];
      const first = await sendCalls();
      let typed = 0;
      for (let round = 0; round < 10; round++) {
        const text = `${commands[round % commands.length]} #${round}\r`;
        await page.keyboard.type(text);
        expect(await fromDevice(text.length), `round ${round}`).toBe(text);
        typed += text.length;
      }
      // One send a key.
      const before = await sendCalls(first + typed);
      expect(before - first).toBe(typed);

      const pasted = "cat /etc/hostname; uname -a; date";
      await page.locator(".tty-view .xterm-helper-textarea").evaluate((el, text) => {
        const data = new DataTransfer();
        data.setData("text/plain", text);
        el.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
      }, pasted);
      expect(await fromDevice(pasted.length)).toBe(pasted);
      expect((await sendCalls(before + 1)) - before).toBe(1);
    });
  });
});
