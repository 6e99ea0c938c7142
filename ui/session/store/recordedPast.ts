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

/** How many records before the last one a match in the heard chunks must also match, where they can. */
const CONFIRMING_RECORDS = 8;

/**
 * The chunks heard live that the log did not hold yet when it was read: those after the log's last
 * received record among them. Hearing started before the read, so that record is normally among the
 * heard chunks; the latest place where it and the records before it (as far as both go) are heard
 * counts. When it is not among them (hearing started after it, or missed it), the chunks stamped after
 * it are the new ones, and those stamped in its millisecond that the log does not hold.
 */
export function chunksAfterRecording(entries: readonly LogEntry[], heard: readonly DataBatchItem[]): DataBatchItem[] {
  const received = entries.filter((entry) => entry.dir !== "tx");
  const last = received.length - 1;
  if (last < 0) return [...heard];
  const dataAt: number[] = [];
  heard.forEach((item, at) => item.gap === undefined && dataAt.push(at));
  const heardAs = (record: number, data: number) => sameChunk(received[record]!, heard[dataAt[data]!]!);
  for (let q = dataAt.length - 1; q >= 0; q--) {
    if (!heardAs(last, q)) continue;
    let confirmed = true;
    for (let back = 1; back <= CONFIRMING_RECORDS && back <= Math.min(q, last) && confirmed; back++) {
      confirmed = heardAs(last - back, q - back);
    }
    if (confirmed) return heard.slice(dataAt[q]! + 1);
  }
  const lastTs = received[last]!.ts;
  const recordedAtLast = received.filter((entry) => entry.ts === lastTs);
  return heard.filter(
    (item) => item.ts > lastTs || (item.ts === lastTs && !recordedAtLast.some((entry) => sameChunk(entry, item))),
  );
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
