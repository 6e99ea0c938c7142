// Runs in the browser: feeds the session store the way the main window's 33 ms flush does and times each fold.
import { mustDecode } from "../../ui/bindings/decode";
import { receivedChunk } from "../../ui/bindings/receivedChunk";
import { useSessionStore } from "../../ui/session/store/sessionStore";
import type { DataBatchItem } from "../../ui/session/store/sessionTypes";

export interface FoldRun {
  sessions: number;
  targetBytesPerSecond: number;
  chunkBytes: number;
  ticks: number;
  foldedBytes: number;
  foldedPayloads: number;
  totalFoldMs: number;
  maxFoldMs: number;
  p99FoldMs: number;
  linesKept: number;
}

const TICK_MS = 33;

/** A device-like chunk of comma-separated readings, CR LF line ends, cut at an arbitrary place. */
function makeStream(bytes: number): string {
  let text = "";
  let n = 0;
  while (text.length < bytes) {
    text += `t=${(n * 0.033).toFixed(3)},temp=${(20 + Math.sin(n / 10)).toFixed(2)},rpm=${1000 + (n % 97)}\r\n`;
    n++;
  }
  return text;
}

const nextTick = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * One load: `ticks` folds paced like the main window's timer (one every 33 ms of wall time), each taking
 * the payloads that arrived at `targetBytesPerSecond` in `chunkBytes` pieces, spread over the sessions.
 */
export async function runFold(
  sessions: number,
  targetBytesPerSecond: number,
  chunkBytes: number,
  ticks: number,
): Promise<FoldRun> {
  const store = useSessionStore.getState();
  useSessionStore.setState({ sessions: new Map() });
  const keys = Array.from({ length: sessions }, (_, i) => `/dev/pts/${i}`);
  for (const key of keys) {
    store.addSession(key, { baudRate: 921600, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" });
  }
  // A subscriber like the views': it reads the shown session's change counter on every update.
  let seen = 0;
  const unsubscribe = useSessionStore.subscribe((s) => {
    seen += s.sessions.get(keys[0] ?? "")?._v ?? 0;
  });

  const stream = makeStream(1 << 20);
  const hex = "41 42 43";
  const bytesPerTick = (targetBytesPerSecond * TICK_MS) / 1000;
  const payloadsPerTick = Math.max(1, Math.round(bytesPerTick / chunkBytes));
  let offset = 0;
  const times: number[] = [];
  let foldedBytes = 0;
  let foldedPayloads = 0;
  for (let t = 0; t < ticks; t++) {
    const batch: DataBatchItem[] = [];
    for (let p = 0; p < payloadsPerTick; p++) {
      if (offset + chunkBytes > stream.length) offset = 0;
      const data = stream.slice(offset, offset + chunkBytes);
      offset += chunkBytes;
      const port = keys[p % keys.length] ?? "";
      batch.push({ portName: port, data, bytes: mustDecode(receivedChunk, { port, data, hex, ts: t * TICK_MS }).bytes, ts: t * TICK_MS });
      foldedBytes += data.length;
    }
    foldedPayloads += batch.length;
    const start = performance.now();
    useSessionStore.getState().appendDataBatch(batch);
    const took = performance.now() - start;
    times.push(took);
    await nextTick(Math.max(0, TICK_MS - took));
  }
  unsubscribe();
  const sorted = [...times].sort((a, b) => a - b);
  const linesKept = [...useSessionStore.getState().sessions.values()].reduce((n, r) => n + r.lines.length, 0);
  return {
    sessions,
    targetBytesPerSecond,
    chunkBytes,
    ticks,
    foldedBytes,
    foldedPayloads,
    totalFoldMs: times.reduce((a, b) => a + b, 0),
    maxFoldMs: sorted[sorted.length - 1] ?? 0,
    p99FoldMs: sorted[Math.floor(sorted.length * 0.99)] ?? 0,
    linesKept: seen >= 0 ? linesKept : 0,
  };
}
