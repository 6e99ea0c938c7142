// The desktop window on a virtual display, driven through its web view's remote inspector: received
// data reaches its console, the recording's dot pulses however the web view draws, what the program hands
// to the page is not kept once the page took it, and closing the window ends the program cleanly. Run against the debug build (the one the helpers pick
// first), so the web view's whole life, its teardown under gtk_main included, runs under the sanitizers.
import { readFileSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openPortInWindow, startDesktopWindow, type DesktopWindow } from "./support/desktopWindow";
import { openPtyPair, type PtyPair } from "./support/pty";

function anonymousMiB(pid: number): number {
  const match = /RssAnon:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return match ? Number(match[1]) / 1024 : NaN;
}

let window: DesktopWindow;
let pty: PtyPair;

beforeAll(async () => {
  pty = await openPtyPair();
  // Freed memory goes back at once instead of into the sanitizer's quarantine, so that the resident
  // figures mean what they say under the debug build too.
  window = await startDesktopWindow([pty.device], { ASAN_OPTIONS: "quarantine_size_mb=1:detect_leaks=0" });
  await openPortInWindow(window, pty.device, 1);
}, 90_000);

afterAll(async () => {
  await window?.close();
  await pty?.close();
});

describe("desktop window", () => {
  it("shows received lines in the console", async () => {
    await pty.write("desktop hello 1\ndesktop hello 2\n");
    await window.waitFor(
      () => [...document.querySelectorAll(".vx-console-row")].some((row) => row.textContent?.includes("desktop hello 2")),
      null,
      "the second line in the console",
    );
  });

  it("pulses the dot of the port's automatic recording", async () => {
    // Without a graphics device the web view draws without compositing; the dot must still fade to
    // its faintest and come back, cycle after cycle.
    const dotIs = (faded: boolean) => {
      const dot = document.querySelector(".vx-recbar-pulse");
      if (dot === null) return false;
      // The fade is drawn in the dot's colour: "rgba(r, g, b, a)" or "color(srgb r g b / a)".
      const colour = getComputedStyle(dot).backgroundColor;
      const alpha = /[/,]\s*([\d.]+)\)$/.exec(colour)?.[1];
      const shown = alpha === undefined || colour.startsWith("rgb(") ? 1 : Number(alpha);
      return faded ? shown <= 0.6 : shown === 1;
    };
    for (const cycle of [1, 2]) {
      await window.waitFor(dotIs, true, `the recording's dot faded (cycle ${cycle})`);
      await window.waitFor(dotIs, false, `the recording's dot back at full (cycle ${cycle})`);
    }
  });

  it("keeps no copy of the event batches it handed to the page", async () => {
    // About 360 MB of event text (each byte travels as text and as hex) pass to the page or are
    // dropped for it; a program that kept each batch it sent would grow by the part the page took.
    const line = "0123456789".repeat(6) + "\r\n";
    const block = line.repeat(Math.floor((256 * 1024) / line.length));
    const before = anonymousMiB(window.programPid);
    for (let sent = 0; sent < 90 * 1024 * 1024; sent += block.length) await pty.write(block);
    await pty.write("stream end\n");
    await window.waitFor(
      () => [...document.querySelectorAll(".vx-console-row")].some((row) => row.textContent?.includes("stream end")),
      null,
      "the last line in the console",
      60_000,
    );
    const grown = anonymousMiB(window.programPid) - before;
    expect(grown, `the program grew by ${grown.toFixed(1)} MiB`).toBeLessThan(30);
  }, 120_000);

  it("ends by itself when its window is closed, with no sanitizer report", async () => {
    // The page asks for its own window to close, as the window's close does; the page is gone before
    // it could answer, so the call is not awaited.
    void window
      .evaluate(() => {
        const ipc = (window as unknown as { webkit: { messageHandlers: { ipc: { postMessage(m: string): void } } } }).webkit
          .messageHandlers.ipc;
        ipc.postMessage(JSON.stringify({ id: 1_000_000, cmd: "plugin:window|close", args: {} }));
        return true;
      })
      .catch(() => undefined);
    expect(await window.ended()).toBe(0);
    expect(window.output()).not.toMatch(/runtime error|Sanitizer/);
  }, 60_000);
});
