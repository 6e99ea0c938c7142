// Browser benchmark page for the terminal: the TTY view of one session fed at a set rate through the
// session store's 33 ms folds (the road received data takes in the app), against the same page idle.

import { createRoot } from "react-dom/client";
import { bytesToHex } from "../../ui/common/hex";
import { mustDecode } from "../../ui/bindings/decode";
import { receivedChunk } from "../../ui/bindings/receivedChunk";
import { useSessionStore } from "../../ui/session/store/sessionStore";
import type { DataBatchItem } from "../../ui/session/store/sessionTypes";
import { TerminalView } from "../../ui/session/views/tty/TerminalView";

const FOLD_MS = 33;
const CHUNK_BYTES = 4096;
const PORT = "/dev/ttyBENCH";
const DONE_MARK = "feed-complete";

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))] ?? 0;
}

/** What a chatty device prints: coloured log lines, cursor moves and line erases. */
function deviceText(i: number): string {
  const body = `seq ${i} temp=${(i * 7919) % 1000} adc:${(i * 31) % 4096} state ok`;
  if (i % 8 === 0) return `\x1b[31m${body}\x1b[0m\r\n`;
  if (i % 8 === 4) return `\x1b[2K\r\x1b[1;32m${body}\x1b[0m\r\n`;
  if (i % 32 === 7) return `\x1b[s\x1b[1;60H\x1b[7m${i}\x1b[0m\x1b[u${body}\r\n`;
  return `${body}\r\n`;
}

function makeChunks(): Array<{ data: string; hex: string; size: number }> {
  const chunks: Array<{ data: string; hex: string; size: number }> = [];
  let i = 0;
  for (let c = 0; c < 64; c++) {
    let data = "";
    while (data.length < CHUNK_BYTES - 120) data += deviceText(i++);
    const bytes = new TextEncoder().encode(data);
    chunks.push({ data, hex: bytesToHex(bytes), size: bytes.length });
  }
  return chunks;
}

/** Frame lengths and long tasks while `during` runs for `seconds`. */
async function measure(seconds: number, during: () => () => void) {
  const longTasks: number[] = [];
  const observer = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longTasks.push(entry.duration);
  });
  observer.observe({ type: "longtask", buffered: false });
  const stop = during();
  const frames: number[] = [];
  await new Promise<void>((done) => {
    const start = performance.now();
    let last = start;
    const tick = (now: number) => {
      frames.push(now - last);
      last = now;
      if (now - start < seconds * 1000) requestAnimationFrame(tick);
      else done();
    };
    requestAnimationFrame(tick);
  });
  stop();
  observer.disconnect();
  return {
    frames: frames.length,
    frameP50Ms: percentile(frames, 50),
    frameP95Ms: percentile(frames, 95),
    frameMaxMs: Math.max(...frames),
    longTasks: longTasks.length,
    longTaskMaxMs: longTasks.length ? Math.max(...longTasks) : 0,
  };
}

function screenText(): string {
  return Array.from(document.querySelectorAll(".xterm-rows > div"), (row) => row.textContent ?? "").join("\n");
}

interface FeedOptions {
  seconds: number;
  idleSeconds: number;
  bytesPerSecond: number;
}

/**
 * One run: the terminal idle; the store alone fed for `seconds`; the terminal fed for `seconds`; then
 * the time until its last line is on screen.
 */
async function benchFeed({ seconds, idleSeconds, bytesPerSecond }: FeedOptions) {
  const store = useSessionStore.getState();
  store.removeSession(PORT);
  store.addSession(PORT, { baudRate: 921600, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" });
  const root = document.getElementById("root");
  if (!root) throw new Error("no root");
  const reactRoot = createRoot(root);
  reactRoot.render(<TerminalView portName={PORT} connected send={() => {}} />);
  await new Promise((r) => setTimeout(r, 500));
  const renderer = document.querySelector(".xterm-rows > div") ? "default (DOM)" : "GPU";

  const idle = await measure(idleSeconds, () => () => {});
  const chunks = makeChunks();
  const feedFor = (feedSeconds: number) => {
    let sentBytes = 0;
    const figures = measure(feedSeconds, () => {
    let next = 0;
    const start = performance.now();
    const timer = window.setInterval(() => {
      // Whatever arrived since the last fold, at the set rate even when a timer fires late.
      const due = (bytesPerSecond * (performance.now() - start)) / 1000;
      const items: DataBatchItem[] = [];
      while (sentBytes < due) {
        const chunk = chunks[next++ % chunks.length];
        if (!chunk) break;
        const ts = Date.now();
        items.push({ portName: PORT, data: chunk.data, bytes: mustDecode(receivedChunk, { port: PORT, data: chunk.data, hex: chunk.hex, ts }).bytes, ts });
        sentBytes += chunk.size;
      }
      if (items.length > 0) useSessionStore.getState().appendDataBatch(items);
    }, FOLD_MS);
    return () => window.clearInterval(timer);
    });
    return figures.then((f) => ({ ...f, sentBytes }));
  };

  // The store's own share: the same feed folded into the session while the terminal is not shown.
  reactRoot.render(<div />);
  const storeOnly = await feedFor(seconds);
  reactRoot.render(<TerminalView portName={PORT} connected send={() => {}} />);
  await new Promise((r) => setTimeout(r, 500));
  const fed = await feedFor(seconds);

  // The output is complete once a mark sent after the feed is on screen.
  const stoppedAt = performance.now();
  const mark = new TextEncoder().encode(`\r\n${DONE_MARK}\r\n`);
  useSessionStore.getState().appendDataBatch([{ portName: PORT, data: "", bytes: mark, ts: Date.now() }]);
  let drainMs: number | null = null;
  if (renderer !== "GPU") {
    while (!screenText().includes(DONE_MARK) && performance.now() - stoppedAt < 30_000) {
      await new Promise((r) => setTimeout(r, 20));
    }
    drainMs = screenText().includes(DONE_MARK) ? performance.now() - stoppedAt : null;
  }
  reactRoot.unmount();
  useSessionStore.getState().removeSession(PORT);
  return { renderer, fedBytesPerSecond: fed.sentBytes / seconds, idle, storeOnly, fed, drainMs };
}

declare global {
  interface Window {
    velloxTerminalBench: { feed: typeof benchFeed };
  }
}

window.velloxTerminalBench = { feed: benchFeed };
