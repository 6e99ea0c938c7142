// A live session taken in by a page that did not see it start (a reload, a second page): its lines so
// far come from its recording, and the chunks heard live meanwhile are laid on top, none lost and none
// twice, so that the tab's line numbers are the recording's.
import type { LogEntry } from "../../bindings/records";
import { decodeHex } from "../../common/hex";
import { appendCapped, layOutRecording } from "./lineSplitting";
import { foldDataBatch, newLiveRecord } from "./sessionStore";
import {
  MAX_RAW_CHUNKS,
  MAX_SESSION_LINES,
  type ConnectSettings,
  type DataBatchItem,
  type SessionRecord,
} from "./sessionTypes";

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Whether a received record of the log is the chunk heard live: same stamp, same bytes. */
function sameChunk(entry: LogEntry, item: DataBatchItem): boolean {
  if (entry.ts !== item.ts) return false;
  if (typeof entry.hex === "string" && entry.hex !== "") {
    const decoded = decodeHex(entry.hex);
    return decoded.ok && sameBytes(decoded.bytes, item.bytes);
  }
  return entry.data === item.data;
}

/**
 * The chunks heard live that the log did not hold yet when it was read. Hearing started before the
 * read, so the log's last received records are the first chunks heard: the longest run of them that
 * the heard chunks start with is left out. When none matches, every heard chunk is new.
 */
export function chunksAfterRecording(entries: readonly LogEntry[], heard: readonly DataBatchItem[]): DataBatchItem[] {
  const received = entries.filter((entry) => entry.dir !== "tx");
  const dataAt: number[] = [];
  heard.forEach((item, at) => item.gap === undefined && dataAt.push(at));
  const first = dataAt.length > 0 ? heard[dataAt[0]!]! : undefined;
  if (first === undefined) return [...heard];
  let overlap = 0;
  // Stamps rise along the stream: records older than the first chunk heard cannot be it.
  for (let p = received.length - 1; p >= 0 && received[p]!.ts >= first.ts; p--) {
    const run = received.length - p;
    if (run > dataAt.length) continue;
    let matches = true;
    for (let i = 0; i < run && matches; i++) matches = sameChunk(received[p + i]!, heard[dataAt[i]!]!);
    if (matches) overlap = run;
  }
  return overlap === 0 ? [...heard] : heard.slice(dataAt[overlap - 1]! + 1);
}

/**
 * The live record of a session taken in: the lines, chunks and unfinished line of its log (`entries`),
 * numbered as the recording numbers them, then the chunks heard since that the log did not hold.
 */
export function recordFromRecording(
  key: string,
  settings: ConnectSettings,
  entries: readonly LogEntry[],
  heard: readonly DataBatchItem[],
  now: number,
): SessionRecord {
  const { lines, rawChunks, rest } = layOutRecording(entries);
  let rxBytes = 0;
  let txBytes = 0;
  for (const entry of entries) {
    if (entry.dir === "tx") txBytes += entry.data.length;
    else rxBytes += entry.data.length;
  }
  const fresh = newLiveRecord(key, settings, now);
  const past: SessionRecord = {
    ...fresh,
    lines: appendCapped(fresh.lines, lines, MAX_SESSION_LINES),
    rawChunks: appendCapped(fresh.rawChunks, rawChunks, MAX_RAW_CHUNKS),
    lineBuffer: rest,
    nextLineIndex: lines.length,
    chunkCount: rawChunks.length,
    rxBytes,
    txBytes,
  };
  return foldDataBatch(new Map([[key, past]]), chunksAfterRecording(entries, heard)).get(key) ?? past;
}
