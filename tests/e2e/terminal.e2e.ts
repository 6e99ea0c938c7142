// Journeys through the TTY view and raw key mode over pseudo-terminal ports: what the device draws
// with escape sequences shows where it put it, and every key reaches the device as its exact bytes.
// WebGL is switched off, so the terminal draws with its default renderer, whose rows are the text a
// user sees on the screen; one journey keeps WebGL on to lose its context on purpose.

import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, newContext } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";

let device: PtyPair;
let lostDevice: PtyPair;
let vellox: Vellox;
let browser: Browser;
let page: Page;
let pageErrors: string[];
/** The commands the page called, in order. */
const commandsCalled: string[] = [];
let takenFromDevice = 0;
/** Holds a stand-in for the desktop's browser opener, which records each link it was handed. */
let scratch: string;

beforeAll(async () => {
  device = await openPtyPair();
  lostDevice = await openPtyPair();
  scratch = mkdtempSync(join(tmpdir(), "vellox-tty-"));
  writeFileSync(join(scratch, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> "${join(scratch, "opened.txt")}"\n`);
  chmodSync(join(scratch, "xdg-open"), 0o755);
  vellox = await startVellox({ extraPorts: [device.device, lostDevice.device], env: { PATH: `${scratch}:${process.env.PATH ?? ""}` } });
  browser = await launchBrowser(["--disable-webgl"]);
  page = await (await newContext(browser)).newPage();
  pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.message));
  page.on("request", (request) => {
    const command = /\/ipc\/([^/?]+)$/.exec(new URL(request.url()).pathname)?.[1];
    if (command) commandsCalled.push(decodeURIComponent(command));
  });
  await page.goto(vellox.url);
  await openSession(device.device);
});

afterAll(async () => {
  await browser?.close();
  await vellox?.stop();
  await device?.close();
  await lostDevice?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openSession(port: string, on: Page = page) {
  await openPortFromToolbar(on, port);
  await on.locator("input[data-filter-box], .tty-view").first().waitFor();
}

/** The next `count` bytes the program wrote to the device. */
async function fromDevice(count: number): Promise<number[]> {
  const received = await device.readUntil((all) => all.length >= takenFromDevice + count);
  const bytes = [...received.subarray(takenFromDevice, takenFromDevice + count)];
  takenFromDevice += count;
  return bytes;
}

const mode = (name: string) => page.getByRole("button", { name, exact: true });

/** The terminal's screen rows as shown, blanks as spaces. */
async function screen(on: Page = page): Promise<string[]> {
  const rows = await on.locator(".tty-view .xterm-rows > div").allTextContents();
  return rows.map((row) => row.replace(/\u00a0/g, " "));
}

async function screenShows(predicate: (rows: string[]) => boolean, on: Page = page): Promise<string[]> {
  await expect.poll(async () => predicate(await screen(on)), { timeout: 10_000 }).toBe(true);
  return screen(on);
}

const ESC = "\x1b";

describe("terminal view", () => {
  it("draws what the device clears, places, colours, erases and scrolls", async () => {
    await mode("TTY").click();
    await page.locator(".tty-view .xterm-rows").waitFor();
    await device.write(`junk one\r\njunk two\r\n${ESC}[2J${ESC}[H${ESC}[3;5H${ESC}[31mHERE${ESC}[0m`);
    let rows = await screenShows((r) => r[2]?.includes("HERE") === true);
    expect(rows[2]?.slice(4, 8)).toBe("HERE");
    expect(rows.some((row) => row.includes("junk"))).toBe(false);
    const here = page.locator(".tty-view .xterm-rows span", { hasText: "HERE" });
    expect(await here.getAttribute("class")).toContain("xterm-fg-1");

    await device.write(`${ESC}[3;1H${ESC}[2K${ESC}[1;1H`);
    rows = await screenShows((r) => !r.join("").includes("HERE"));

    // A line feed alone also returns to the first column; past the last row the screen scrolls.
    const lines = Array.from({ length: 80 }, (_, i) => `line ${i + 1}`).join("\n");
    await device.write(`${lines}\n`);
    rows = await screenShows((r) => r.some((row) => row.trimEnd() === "line 80"));
    expect(rows.some((row) => row.trimEnd() === "line 1")).toBe(false);
    expect(rows.filter((row) => row.startsWith("line ")).length).toBeGreaterThan(10);
  });

  it("sends typed keys to the device as their exact bytes, one byte per character", async () => {
    await page.locator(".tty-view .xterm").click();
    await page.keyboard.type("a€");
    expect(await fromDevice(2)).toEqual([0x61, 0xac]);
    await page.keyboard.press("ArrowUp");
    expect(await fromDevice(3)).toEqual([27, 91, 65]);
    await page.keyboard.press("F1");
    expect(await fromDevice(3)).toEqual([27, 79, 80]);
    await page.keyboard.press("Control+c");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Backspace");
    expect(await fromDevice(3)).toEqual([3, 13, 127]);
    // The console shows what the terminal sent as the recording holds it: each write's bytes as a sent line.
    await mode("Console").click();
    const sent = page.locator(".vx-console-row", { has: page.locator(".vx-console-tag", { hasText: "TX" }) });
    await expect.poll(() => sent.locator(".vx-console-text").allTextContents()).toEqual([
      "TX61",
      "TXAC",
      "TX1B 5B 41",
      "TX1B 4F 50",
      "TX03",
      "TX0D",
      "TX7F",
    ]);
  });

  it("keeps its content through a theme switch and starts empty when shown again", async () => {
    await mode("TTY").click();
    await page.locator(".tty-view .xterm-rows").waitFor();
    await device.write("KEEP ME\r\n");
    await screenShows((r) => r.some((row) => row.includes("KEEP ME")));
    const ink = () => page.locator(".tty-view .xterm-rows").evaluate((el) => getComputedStyle(el).color);
    const darkInk = await ink();
    await page.locator(".tty-view .xterm").evaluate((el) => el.setAttribute("data-journey-mark", "same"));

    await page.getByRole("button", { name: "Settings" }).click();
    const theme = await page.evaluate(() => document.documentElement.getAttribute("data-theme"));
    await page.locator(`button[title="${theme === "light" ? "Dark" : "Light"} mode"]`).click();
    await page.getByRole("button", { name: "Close", exact: true }).click();
    await expect.poll(ink).not.toBe(darkInk);
    expect(await page.locator('.tty-view .xterm[data-journey-mark="same"]').count()).toBe(1);
    expect((await screen()).some((row) => row.includes("KEEP ME"))).toBe(true);

    await mode("Console").click();
    await mode("TTY").click();
    await page.locator(".tty-view .xterm-rows").waitFor();
    await device.write("AFTER\r\n");
    const rows = await screenShows((r) => r.some((row) => row.includes("AFTER")));
    expect(rows.some((row) => row.includes("KEEP ME"))).toBe(false);
  });
});

describe("links the device prints", () => {
  const link = (url: string, text: string) => `${ESC}]8;;${url}${ESC}\\${text}${ESC}]8;;${ESC}\\`;
  const opened = () => {
    const file = join(scratch, "opened.txt");
    return existsSync(file) ? readFileSync(file, "utf8").split("\n").filter(Boolean) : [];
  };

  /** Points at the link's text until the terminal shows it as a link, then clicks there. The rows
   * are drawn again when the pane's height changes (an error bar comes or goes), so each try
   * measures the text anew. */
  async function clickLink(text: string) {
    const span = page.locator(".tty-view .xterm-rows span", { hasText: text }).first();
    const pointer = page.locator(".tty-view .xterm-screen.xterm-cursor-pointer");
    await expect
      .poll(
        async () => {
          const box = await span.boundingBox({ timeout: 1_000 }).catch(() => null);
          if (!box) return `no "${text}" on the screen`;
          await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
          return (await pointer.count()) > 0 ? "pointer" : "no pointer";
        },
        { timeout: 15_000 },
      )
      .toBe("pointer");
    await page.mouse.down();
    await page.mouse.up();
  }

  it("opens one only when the external-link check allows it, without a dialog or a window of the page's own", async () => {
    const dialogs: string[] = [];
    page.on("dialog", (dialog) => {
      dialogs.push(dialog.message());
      void dialog.dismiss();
    });
    const windows: string[] = [];
    page.context().on("page", (other) => windows.push(other.url()));

    await mode("TTY").click();
    await page.locator(".tty-view .xterm-rows").waitFor();
    await device.write(`${ESC}[2J${ESC}[H${link("https://evil.example/x", "ELSEWHERE")}\r\n${link("https://pelmu.com/docs", "OUR DOCS")}\r\n`);
    await screenShows((r) => r.some((row) => row.includes("OUR DOCS")));

    await clickLink("ELSEWHERE");
    const errorTexts = () => page.locator(".vx-error-bar .vx-error-text").allTextContents();
    await expect.poll(errorTexts, { timeout: 10_000 }).toEqual(["refusing to open a URL outside pelmu.com: https://evil.example/x"]);
    await page.locator(".vx-error-bar").getByTitle("Dismiss").click();

    await clickLink("OUR DOCS");
    await expect.poll(opened, { timeout: 10_000 }).toEqual(["https://pelmu.com/docs"]);
    expect(await errorTexts()).toEqual([]);
    expect(dialogs).toEqual([]);
    expect(windows).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});

describe("raw key mode", () => {
  it("sends each key at once, shows each as the sent line the recording holds, and sends arrow and function keys", async () => {
    await mode("Console").click();
    await page.getByRole("button", { name: "Input Mode", exact: true }).click();
    await page.getByRole("menuitemradio", { name: /Raw mode/ }).click();
    await expect
      .poll(() => page.locator(".vx-raw-banner").textContent())
      .toBe("RAWEvery keystroke is now sent immediately as a byte");
    expect(await page.locator('input[aria-label="Send to device"]').count()).toBe(0);
    const echo = page.locator("[data-testid=raw-echo]");
    expect(await echo.textContent()).toBe("RAWclick to focus");

    await page.locator("[data-raw-area]").click();
    expect(await echo.textContent()).toBe("RAWtyping…");
    await page.keyboard.press("a");
    await page.keyboard.press("b");
    await expect.poll(() => echo.textContent()).toBe("RAWab↵ to echo");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("c");
    await page.keyboard.press("Enter");
    expect(await fromDevice(5)).toEqual([0x61, 0x62, 0x7f, 0x63, 0x0a]);
    const txRows = page.locator(".vx-console-row", { has: page.locator(".vx-console-tag", { hasText: "TX" }) });
    const lastSent = async () => (await txRows.locator(".vx-console-text").allTextContents()).slice(-5);
    await expect.poll(lastSent).toEqual(["TX61", "TX62", "TX7F", "TX63", "TX0A"]);
    await expect.poll(() => echo.textContent()).toBe("RAWtyping…");

    for (const [key, bytes] of [
      ["ArrowUp", [27, 91, 65]],
      ["ArrowLeft", [27, 91, 68]],
      ["F5", [27, 91, 49, 53, 126]],
      ["F2", [27, 79, 81]],
      ["Control+c", [3]],
      ["Tab", [9]],
    ] as const) {
      await page.keyboard.press(key);
      expect(await fromDevice(bytes.length), key).toEqual(bytes);
    }
    // A key with nothing to send keeps its normal effect and sends nothing: F12, then a known byte.
    await page.keyboard.press("F12");
    await page.keyboard.press("z");
    expect(await fromDevice(1)).toEqual([0x7a]);
    expect(pageErrors).toEqual([]);
  });
});

describe("a lost session", () => {
  it("sends nothing from the terminal and shows no error for the keys", async () => {
    await openSession(lostDevice.device);
    await mode("TTY").click();
    await page.locator(".tty-view .xterm-rows").waitFor();
    // The view drops keys until the page has the session as connected: a key typed before that is lost.
    const inputMode = page.getByRole("button", { name: "Input Mode", exact: true });
    await expect.poll(() => inputMode.isEnabled(), { timeout: 15_000 }).toBe(true);
    const sends = () => commandsCalled.filter((command) => command === "send_bytes").length;
    const sendsAtStart = sends();
    await page.locator(".tty-view .xterm").click();
    await page.keyboard.type("q");
    await expect.poll(sends).toBeGreaterThan(sendsAtStart);
    await lostDevice.readUntil((all) => all.length >= 1);

    await lostDevice.close();
    await expect.poll(() => inputMode.isDisabled(), { timeout: 15_000 }).toBe(true);
    const errorBar = () => page.locator(".vx-error-bar").allTextContents();
    const errorsBefore = await errorBar();
    const sendsBefore = sends();

    await page.locator(".tty-view .xterm").click();
    await page.keyboard.type("xyz");
    await page.keyboard.press("Enter");
    await page.waitForTimeout(500);
    expect(sends()).toBe(sendsBefore);
    expect(await errorBar()).toEqual(errorsBefore);
    expect(pageErrors).toEqual([]);
  });
});

describe("the GPU renderer", () => {
  let glDevice: PtyPair;
  let glVellox: Vellox;
  let glBrowser: Browser;
  let glPage: Page;
  const glErrors: string[] = [];

  beforeAll(async () => {
    glDevice = await openPtyPair();
    glVellox = await startVellox({ extraPorts: [glDevice.device] });
    glBrowser = await launchBrowser();
    glPage = await (await newContext(glBrowser)).newPage();
    glPage.on("pageerror", (error) => glErrors.push(error.message));
    await glPage.goto(glVellox.url);
    await openSession(glDevice.device, glPage);
  });

  afterAll(async () => {
    await glBrowser?.close();
    await glVellox?.stop();
    await glDevice?.close();
  });

  // The WebGL renderer's canvas; the default renderer draws rows of text instead.
  const glCanvas = () => glPage.locator(".tty-view .xterm-screen > canvas:not([class])");

  it("falls back to the default renderer with its content when the WebGL context is lost, and takes new data", async () => {
    await glPage.getByRole("button", { name: "TTY", exact: true }).click();
    await glCanvas().waitFor();
    expect(await glPage.locator(".tty-view .xterm-rows > div").count()).toBe(0);
    await glDevice.write(`first line\r\n${ESC}[32mGREEN BEFORE${ESC}[0m\r\n`);
    // Give the terminal time to take the bytes in before its context goes.
    await glPage.waitForTimeout(300);

    await glCanvas().evaluate((canvas: HTMLCanvasElement) => {
      canvas.getContext("webgl2")?.getExtension("WEBGL_lose_context")?.loseContext();
    });
    // The renderer waits a moment for the context to come back before giving it up.
    let rows = await screenShows((r) => r.some((row) => row.includes("GREEN BEFORE")), glPage);
    expect(rows.some((row) => row.includes("first line"))).toBe(true);
    expect(await glCanvas().count()).toBe(0);
    const green = glPage.locator(".tty-view .xterm-rows span", { hasText: "GREEN BEFORE" });
    expect(await green.getAttribute("class")).toContain("xterm-fg-2");

    await glDevice.write("AFTER LOSS\r\n");
    rows = await screenShows((r) => r.some((row) => row.includes("AFTER LOSS")), glPage);
    const order = ["first line", "GREEN BEFORE", "AFTER LOSS"].map((text) => rows.findIndex((row) => row.includes(text)));
    expect(order).toEqual([...order].sort((a, b) => a - b));
    expect(glErrors).toEqual([]);
  });
});
