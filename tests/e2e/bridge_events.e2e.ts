// The event road to a page that falls behind: the program's memory stays bounded, the oldest
// display data is dropped and counted exactly, and later events still arrive in order. The real page
// that stops reading shows where it missed data and how much, while the recording keeps every byte.
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { residentKiB } from "./support/processStats";
import { openPtyPair, type PtyPair } from "./support/pty";
import { openRawEvents } from "./support/rawEvents";
import { call } from "./support/rawHttp";
import { SETTINGS_8N1, startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";

const MiB = 1024 * 1024;

interface Event {
  event: string;
  payload: { port?: string; data?: string; hex?: string; base64?: string; bytes?: number; ts?: number } | null;
}

/** Opens `device` at 115200 8N1 through the raw bridge, as the toolbar would. */
function openPort(vellox: Vellox, device: string) {
  return call(vellox, "open_port", { portName: device, ...SETTINGS_8N1 });
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** `promise`, or a failure that says `what` did not happen within `ms`. */
function within<T>(promise: Promise<T>, ms: number, what: string): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} within ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** Polls `holds` until it is true; fails after `ms` naming `what` was waited for. */
async function waitUntil(holds: () => boolean, ms: number, what = "condition"): Promise<void> {
  const deadline = Date.now() + ms;
  while (!holds()) {
    if (Date.now() > deadline) throw new Error(`still waiting for ${what} after ${ms} ms`);
    await sleep(200);
  }
}

/** 16 MiB of numbered lines: any piece of it tells where it lies. */
function pattern(size: number): Buffer {
  const line = (n: number) => `${String(n).padStart(15, "0")}\n`;
  return Buffer.from(Array.from({ length: size / 16 }, (_, n) => line(n)).join(""), "latin1");
}

describe("events to a page that falls behind", () => {
  let pty: PtyPair;
  let vellox: Vellox;

  beforeAll(async () => {
    pty = await openPtyPair();
    vellox = await startVellox({
      extraPorts: [pty.device],
      env: { ASAN_OPTIONS: "quarantine_size_mb=1:detect_leaks=0" },
    });
  });

  afterAll(async () => {
    await vellox?.stop();
    await pty?.close();
  });

  it("carries received bytes as base64 to a client that asks for batches, and the record to one that does not", async () => {
    const batched = await openRawEvents(vellox, "window=main&batch=1");
    const single = await openRawEvents(vellox, "window=other");
    const opened = await openPort(vellox, pty.device);
    expect(opened.status).toBe(200);
    // Text, a byte order mark, an ill-formed byte, a zero byte: one chunk, every byte carried.
    const sent = Buffer.from([0x68, 0x69, 0xef, 0xbb, 0xbf, 0xff, 0x00, 0x0a]);
    await pty.write(sent);

    const dataOf = (frames: string[], batch: boolean) =>
      frames
        .flatMap((frame) => (batch ? (JSON.parse(frame) as Event[]) : [JSON.parse(frame) as Event]))
        .filter((e) => e.event === "serial-data" && e.payload?.port === pty.device)
        .map((e) => e.payload ?? {});
    const cheapBytes = () => Buffer.concat(dataOf(batched.frames, true).map((p) => Buffer.from(p.base64 ?? "", "base64")));
    const recordHex = () => dataOf(single.frames, false).map((p) => p.hex).join(" ");
    const deadline = Date.now() + 10_000;
    while ((cheapBytes().length < sent.length || recordHex().length < 3 * sent.length - 1) && Date.now() < deadline) {
      await sleep(50);
    }
    batched.close();
    single.close();
    await call(vellox, "close_port", { portName: pty.device });

    expect(cheapBytes().equals(sent)).toBe(true);
    expect(recordHex()).toBe("68 69 EF BB BF FF 00 0A");
    // The same chunks either way; the page's decoding of the bytes gives the record's text.
    const utf8 = new TextDecoder("utf-8", { ignoreBOM: true });
    const cheap = dataOf(batched.frames, true);
    expect(
      dataOf(single.frames, false).map((p) => [Object.keys(p), p.data, p.ts]),
    ).toEqual(
      cheap.map((p) => [
        ["port", "data", "hex", "ts", "line", "recording", "seq"],
        utf8.decode(Buffer.from(p.base64 ?? "", "base64")),
        p.ts,
      ]),
    );
    expect(cheap.every((p) => Object.keys(p).join() === "port,base64,ts,line,recording,seq")).toBe(true);
  });

  it("drops the oldest display data, counts it exactly and keeps memory bounded", async () => {
    const events = await openRawEvents(vellox, "window=main&batch=1");
    const opened = await openPort(vellox, pty.device);
    expect(opened.status).toBe(200);
    const pid = vellox.process.pid ?? 0;
    const idle = residentKiB(pid);

    events.pause();
    const sent = pattern(16 * MiB);
    let peak = idle;
    for (let offset = 0; offset < sent.length; offset += 256 * 1024) {
      await pty.write(sent.subarray(offset, offset + 256 * 1024));
      peak = Math.max(peak, residentKiB(pid));
    }
    await sleep(1000);
    peak = Math.max(peak, residentKiB(pid));
    await call(vellox, "plugin:event|emit", { event: "e2e-after", payload: { n: 1 } });
    events.resume();

    const received = (): Event[] => events.frames.flatMap((frame) => JSON.parse(frame) as Event[]);
    const deadline = Date.now() + 30_000;
    while (!received().some((e) => e.event === "e2e-after") && Date.now() < deadline) await sleep(100);
    events.close();

    // Rebuild the stream: each chunk where it belongs, each gap skips what it counts.
    let offset = 0;
    let gaps = 0;
    let mismatches = 0;
    const all = received();
    for (const event of all) {
      if (event.event === "serial-data" && event.payload?.port === pty.device) {
        const bytes = Buffer.from(event.payload.base64 ?? "", "base64");
        if (!bytes.equals(sent.subarray(offset, offset + bytes.length))) mismatches += 1;
        offset += bytes.length;
      } else if (event.event === "serial-data-dropped" && event.payload?.port === pty.device) {
        gaps += 1;
        offset += event.payload.bytes ?? 0;
      }
    }
    expect(gaps).toBeGreaterThan(0);
    expect(mismatches).toBe(0);
    expect(offset).toBe(sent.length);
    expect(all.at(-1)?.event).toBe("e2e-after");
    // The page was 16 MiB (about 21 MiB of event text) behind; the program kept a few MiB of it.
    expect(peak - idle).toBeLessThan(32 * 1024);
  }, 120_000);
});

const LINES_BEHIND = 12 * 1024;

/** Numbered 1 KiB lines, `count` of them from `first`. */
function numberedLines(first: number, count: number): string {
  let text = "";
  for (let n = first; n < first + count; n++) text += `line ${n} `.padEnd(1023, ".") + "\n";
  return text;
}

/** Received text of the one automatic recording under `home`, in file order. */
function recordedText(home: string): string {
  const autoLog = join(home, "Lumadorix", "Vault", "Auto Log");
  if (!existsSync(autoLog)) return "";
  const folders = readdirSync(autoLog);
  if (folders.length > 1) throw new Error(`one recording expected, found ${folders.join(", ")}`);
  if (folders.length === 0) return "";
  const file = join(autoLog, folders[0], "log.jsonl");
  if (!existsSync(file)) return "";
  return readFileSync(file, "utf8")
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => JSON.parse(line) as { dir: string; data: string })
    .filter((entry) => entry.dir === "rx")
    .map((entry) => entry.data)
    .join("");
}

describe("a page that stops reading its events", () => {
  let pty: PtyPair;
  let vellox: Vellox;
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    pty = await openPtyPair();
    vellox = await startVellox({ extraPorts: [pty.device] });
    browser = await launchBrowser();
    ({ page } = await openPage(browser, vellox.url));
    await openPortFromToolbar(page, pty.device);
    await page.locator("input[data-filter-box]").waitFor();
  });

  afterAll(async () => {
    await browser?.close();
    await vellox?.stop();
    await pty?.close();
  });

  it("shows a marker with the bytes it missed, and the recording has every byte", async () => {
    const before = numberedLines(0, 100);
    await pty.write(before);
    await page.locator(".vx-console-row", { hasText: "line 99 " }).waitFor();

    // A page stopped at a breakpoint runs no task, so its socket is not read and the program's queue
    // for it overflows: 12 MiB of lines is about 16 MiB of event text, far past the bound and the
    // socket buffers. The breakpoint is a statement of its own, so the page stops at once, busy or idle.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Debugger.enable");
    const paused = new Promise((resolve) => cdp.once("Debugger.paused", resolve));
    // Its answer comes once the page goes on; a failed journey closes the page before that.
    const stopped = cdp.send("Runtime.evaluate", { expression: "debugger" }).catch(() => undefined);
    await within(paused, 30_000, "the page did not stop at the breakpoint");
    const behind = numberedLines(100, LINES_BEHIND);
    for (let offset = 0; offset < behind.length; offset += 256 * 1024) {
      await pty.write(behind.slice(offset, offset + 256 * 1024));
    }
    // Everything written so far has been read off the port once the recording holds it.
    const readOff = before.length + behind.length;
    await waitUntil(() => recordedText(vellox.home).length >= readOff, 60_000, "the lines sent while the page stopped");
    await cdp.send("Debugger.resume");
    await stopped;
    await cdp.send("Debugger.disable");

    const after = numberedLines(100 + LINES_BEHIND, 1);
    await pty.write(after);
    await page.locator(".vx-console-row", { hasText: `line ${100 + LINES_BEHIND} ` }).waitFor({ timeout: 60_000 });

    await page.locator("input[data-filter-box]").fill("not shown");
    const markers = page.locator(".vx-console-row-gap");
    await markers.first().waitFor();
    const texts = await markers.allTextContents();
    const missed = texts.map((text) => {
      const match = /… ([\d,]+) bytes not shown \(kept in the recording\)/.exec(text);
      expect(match, text).not.toBeNull();
      return Number(match?.[1].replaceAll(",", ""));
    });
    const sent = before + behind + after;
    expect(missed.every((bytes) => bytes > 0)).toBe(true);
    expect(missed.reduce((sum, bytes) => sum + bytes, 0)).toBeLessThan(behind.length);

    await waitUntil(() => recordedText(vellox.home).length >= sent.length, 60_000).catch(() => undefined);
    const got = recordedText(vellox.home);
    const firstDifference = [...got].findIndex((char, i) => char !== sent[i]);
    expect(got === sent, `recorded ${got.length} of ${sent.length} bytes, first difference at ${firstDifference}`).toBe(true);
  }, 240_000);
});
