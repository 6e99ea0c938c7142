// Browser benchmark page for the console: the line filter over 100,000 lines,
// and the whole session pane fed at 1 MB/s through the session store's 33 ms folds.

import { mustDecode } from "../../ui/bindings/decode";
import { receivedChunk } from "../../ui/bindings/receivedChunk";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { createLineFilter } from "../../ui/session/console/lineFilter";
import { SessionPane } from "../../ui/session/pane/SessionPane";
import { recordOf, useSessionStore } from "../../ui/session/store/sessionStore";
import type { DataBatchItem, SessionLine } from "../../ui/session/store/sessionTypes";
import { drawFramedViewsNow } from "../../ui/session/store/useFramedRecord";

const LINE_COUNT = 100_000;
const FOLD_MS = 33;
const CHUNK_BYTES = 4096;
const PORT = "/dev/ttyBENCH";

const words = ["temp", "hum", "volt", "rpm", "ERR", "ok", "boot", "sensor", "warn", "adc"];

function deviceLine(i: number): string {
  const base = `${words[i % words.length]}=${(i * 7919) % 1000}.${i % 10} ${words[(i * 3) % words.length]}:${(i * 31) % 4096} seq ${i}`;
  if (i % 10 === 0) return `\x1b[31m${base}\x1b[0m`;
  if (i % 10 === 5) return `\x1b[1;32m${base}\x1b[0m tail`;
  return base;
}

function makeLines(count: number, from = 0): SessionLine[] {
  const lines: SessionLine[] = [];
  for (let i = 0; i < count; i++) lines.push({ ts: 1_700_000_000_000 + from + i, data: deviceLine(from + i), lineIndex: from + i, direction: "rx" });
  return lines;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

function timeIt(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

/** Filtering 100,000 lines: a first pass over fresh lines, a new pattern over known lines, and one fold's worth of new lines. */
function benchFilter(rounds = 7) {
  const baseline: number[] = [];
  const cold: number[] = [];
  const newPattern: number[] = [];
  const fold: number[] = [];
  let passing = 0;
  for (let round = 0; round < rounds; round++) {
    const lines = makeLines(LINE_COUNT);
    // Baseline: the least any filter must do, one test of the raw text per line.
    const plain = /err/i;
    baseline.push(timeIt(() => lines.filter((l) => plain.test(l.data))));
    const filter = createLineFilter<SessionLine>();
    cold.push(timeIt(() => (passing = filter(lines, "err", false).lines.length)));
    newPattern.push(timeIt(() => filter(lines, "t(e|a)mp=\\d{2}", true)));
    const next = makeLines(400, LINE_COUNT + round * 400);
    fold.push(
      timeIt(() => {
        lines.push(...next);
        lines.splice(0, next.length);
        filter(lines, "t(e|a)mp=\\d{2}", true);
      }),
    );
  }
  return {
    lines: LINE_COUNT,
    passingFirstPattern: passing,
    baselineMedianMs: median(baseline),
    coldMedianMs: median(cold),
    coldToBaseline: median(cold) / median(baseline),
    coldMaxMs: Math.max(...cold),
    newPatternMedianMs: median(newPattern),
    foldMedianMs: median(fold),
  };
}

function makeChunks(): Array<{ data: string; hex: string }> {
  const chunks: Array<{ data: string; hex: string }> = [];
  let i = 0;
  for (let c = 0; c < 64; c++) {
    let data = "";
    while (data.length < CHUNK_BYTES - 120) data += `${deviceLine(i++)}\r\n`;
    const hex = Array.from(new TextEncoder().encode(data), (b) => b.toString(16).toUpperCase().padStart(2, "0")).join(" ");
    chunks.push({ data, hex });
  }
  return chunks;
}

/** Frame lengths over `seconds` of animation frames. */
function frameTimes(seconds: number): Promise<number[]> {
  const frames: number[] = [];
  return new Promise((done) => {
    const start = performance.now();
    let last = start;
    const tick = (now: number) => {
      frames.push(now - last);
      last = now;
      if (now - start < seconds * 1000) requestAnimationFrame(tick);
      else done(frames);
    };
    requestAnimationFrame(tick);
  });
}

function heapBytes(): number | null {
  const memory = (performance as Performance & { memory?: { usedJSHeapSize: number } }).memory;
  return memory ? memory.usedJSHeapSize : null;
}

function collectGarbage() {
  (window as Window & { gc?: () => void }).gc?.();
}

interface FeedOptions {
  seconds: number;
  bytesPerSecond: number;
  filter: string;
}

/** Feeds the pane for `seconds`, folding every 33 ms as the main window does; returns frame and memory figures. */
async function benchFeed({ seconds, bytesPerSecond, filter }: FeedOptions) {
  const store = useSessionStore.getState();
  store.removeSession(PORT);
  store.addSession(PORT, { baudRate: 921600, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" });
  localStorage.setItem("serial_highlight_rules", JSON.stringify([{ id: "bench01", pattern: "warn", isRegex: false, color: "amber", enabled: true }]));
  const root = document.getElementById("root");
  if (!root) throw new Error("no root");
  const reactRoot = createRoot(root);
  reactRoot.render(<SessionPane paneId="main-pane" sessionKey={PORT} />);
  await new Promise((r) => setTimeout(r, 200));
  if (filter !== "") {
    const box = document.querySelector<HTMLInputElement>("input[data-filter-box]");
    if (box) {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
      setValue?.call(box, filter);
      box.dispatchEvent(new Event("input", { bubbles: true }));
    }
  }

  const idleFrames = await frameTimes(2);
  const chunks = makeChunks();
  let next = 0;
  let sentBytes = 0;
  const foldTimes: number[] = [];
  const feedStart = performance.now();
  const timer = window.setInterval(() => {
    // Whatever arrived since the last fold, at the set rate even when a timer fires late.
    const due = (bytesPerSecond * (performance.now() - feedStart)) / 1000;
    const items: DataBatchItem[] = [];
    while (sentBytes < due) {
      const chunk = chunks[next++ % chunks.length];
      // The hex text is decoded per payload, as the bindings do for an event in that form.
      const ts = Date.now();
      items.push({ portName: PORT, data: chunk.data, bytes: mustDecode(receivedChunk, { port: PORT, data: chunk.data, hex: chunk.hex, ts }).bytes, ts });
      sentBytes += chunk.data.length;
    }
    // One fold's whole main-thread work: the store update, the pane's render
    // and commit, and the layout the browser then needs (forced here).
    foldTimes.push(
      timeIt(() => {
        flushSync(() => {
          useSessionStore.getState().appendDataBatch(items);
          drawFramedViewsNow();
        });
        void document.body.offsetHeight;
      }),
    );
  }, FOLD_MS);

  const frames: number[] = [];
  const heap: Array<{ atSeconds: number; bytes: number | null }> = [];
  const start = performance.now();
  let last = start;
  await new Promise<void>((done) => {
    const tick = (now: number) => {
      frames.push(now - last);
      last = now;
      if (now - start < seconds * 1000) requestAnimationFrame(tick);
      else done();
    };
    requestAnimationFrame(tick);
    for (const at of [5, 10, 15, 20, 25]) {
      setTimeout(() => {
        collectGarbage();
        heap.push({ atSeconds: at, bytes: heapBytes() });
      }, at * 1000);
    }
  });
  window.clearInterval(timer);
  const elapsed = (performance.now() - start) / 1000;
  collectGarbage();
  heap.push({ atSeconds: Math.round(elapsed), bytes: heapBytes() });
  const session = recordOf(useSessionStore.getState().sessions, PORT);
  const result = {
    filter,
    seconds: elapsed,
    fedBytesPerSecond: sentBytes / elapsed,
    frames: frames.length,
    frameP50Ms: percentile(frames, 50),
    frameP95Ms: percentile(frames, 95),
    idleFrameP95Ms: percentile(idleFrames, 95),
    frameP95ToIdle: percentile(frames, 95) / percentile(idleFrames, 95),
    frameMaxMs: Math.max(...frames),
    updateP50Ms: percentile(foldTimes, 50),
    updateP95Ms: percentile(foldTimes, 95),
    linesInStore: session?.lines.length ?? 0,
    rawChunksInStore: session?.rawChunks.length ?? 0,
    consoleRowsInDom: document.querySelectorAll(".vx-console-row").length,
    heap,
  };
  reactRoot.unmount();
  useSessionStore.getState().removeSession(PORT);
  return result;
}

declare global {
  interface Window {
    velloxBench: { filter: typeof benchFilter; feed: typeof benchFeed };
  }
}

window.velloxBench = { filter: benchFilter, feed: benchFeed };
