// A window folds every chunk of a session in the native side's numbering: a chunk numbered further on
// than the one after the last folded means the window missed some (it opened late, it was popped out,
// an event went astray), and what it missed is asked for (`get_session_chunks`) before anything after
// the hole is folded, so no line is numbered or shown out of its place. Pure but for the bookkeeping
// of the ports whose holes are being filled.
import type { HistoryChunk, SessionHistory } from "../../bindings/records";
import { decodeBase64 } from "../../common/base64";
import { decodeReceived } from "../../bindings/receivedChunk";
import type { DataBatchItem } from "./sessionTypes";

/** The chunks that may be folded now, and per port with a hole the number after which it gapes. */
export interface SplitBatch {
  ready: DataBatchItem[];
  holes: Map<string, number>;
  /** The items held back per port with a hole (or one being filled), in arrival order. */
  held: Map<string, DataBatchItem[]>;
}

/**
 * Splits a batch at the holes in each port's numbering. `lastSeqOf` answers the number of the last chunk
 * the window folded of a port (0: none yet, so any first number is the start; undefined: no record,
 * nothing to check). Ports in `filling` already wait for their hole: all their items are held. A gap
 * marker (data dropped on the way, on purpose) makes the next number a new start.
 */
export function splitAtHoles(
  items: readonly DataBatchItem[],
  lastSeqOf: (port: string) => number | undefined,
  filling: ReadonlySet<string>,
): SplitBatch {
  const ready: DataBatchItem[] = [];
  const holes = new Map<string, number>();
  const held = new Map<string, DataBatchItem[]>();
  const last = new Map<string, number>();
  const hold = (item: DataBatchItem) => {
    const list = held.get(item.portName);
    if (list) list.push(item);
    else held.set(item.portName, [item]);
  };
  for (const item of items) {
    const port = item.portName;
    if (filling.has(port) || holes.has(port)) {
      hold(item);
      continue;
    }
    if (item.gap || item.mark === undefined) {
      if (item.gap) last.set(port, 0);
      ready.push(item);
      continue;
    }
    const before = last.has(port) ? last.get(port)! : lastSeqOf(port);
    const seq = item.mark.seq;
    if (before === undefined || before === 0 || seq <= before + 1) {
      last.set(port, Math.max(before ?? 0, seq));
      ready.push(item);
      continue;
    }
    holes.set(port, before);
    hold(item);
  }
  return { ready, holes, held };
}

function itemOfChunk(port: string, chunk: HistoryChunk): DataBatchItem | null {
  const bytes = decodeBase64(chunk.base64);
  if (bytes === null) return null;
  const mark = { seq: chunk.seq, line: chunk.line, recording: chunk.recording };
  if (chunk.dir === "tx") return { portName: port, data: chunk.data, bytes, ts: chunk.ts, direction: "tx", mark };
  return { portName: port, data: decodeReceived(bytes), bytes, ts: chunk.ts, mark };
}

/**
 * The items a history answer gives for the chunks after `afterSeq`: a marker first when the program no
 * longer keeps some of them (the count of bytes is then unknown), whether or not the recording has them.
 */
export function itemsAfter(port: string, history: SessionHistory, afterSeq: number, recorded: boolean): DataBatchItem[] {
  const items: DataBatchItem[] = [];
  const firstTs = history.chunks[0]?.ts ?? 0;
  if (history.firstSeq > afterSeq + 1 && afterSeq > 0) {
    items.push({ portName: port, data: "", bytes: new Uint8Array(0), ts: firstTs, gap: { bytes: null, recorded } });
  }
  for (const chunk of history.chunks) {
    if (chunk.seq <= afterSeq) continue;
    const item = itemOfChunk(port, chunk);
    if (item) items.push(item);
  }
  return items;
}

/** The received bytes of the unfinished line before the answer's first chunk, as text. */
export function lineStartText(history: SessionHistory): string {
  const bytes = decodeBase64(history.lineStart);
  return bytes === null || bytes.length === 0 ? "" : decodeReceived(bytes);
}
