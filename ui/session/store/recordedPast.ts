// A live session taken in by a window that did not see it start (a reload, a second page): its past
// comes from the native side, never guessed. The program keeps the session's latest chunks, numbered
// as every window numbers them (`get_session_chunks`); what is older than those and was recorded comes
// from the recording's log, whose lines the numbers count. The chunks heard while the window asked are
// laid on top; a chunk both kept and heard shows once, by its number.
import type { LogEntry, SessionHistory } from "../../bindings/records";
import { itemsAfter, lineStartText } from "./chunkGaps";
import { appendCapped, layOutRecording } from "./lineSplitting";
import { foldDataBatch, newLiveRecord } from "./sessionStore";
import {
  MAX_RAW_CHUNKS,
  MAX_SESSION_LINES,
  type ConnectSettings,
  type DataBatchItem,
  type SessionRecord,
} from "./sessionTypes";

/**
 * The recording's lines older than every chunk the program still keeps: those numbered below the first
 * kept chunk of the current recording, and below the count the recording held when the program answered
 * (lines recorded since come as heard chunks).
 */
function recordedBefore(history: SessionHistory, entries: readonly LogEntry[]) {
  const firstKept = history.chunks.find((chunk) => chunk.line !== null && chunk.recording === history.recording);
  const upTo = Math.min(firstKept?.line ?? Infinity, history.recordedLines);
  const { lines, rawChunks } = layOutRecording(entries);
  const past = lines.filter((line) => (line.recordLine ?? 0) < upTo);
  const lastTs = past[past.length - 1]?.ts ?? -Infinity;
  return {
    lines: past.map((line) => ({ ...line, recording: history.recording })),
    rawChunks: rawChunks.filter((chunk) => chunk.ts <= lastTs).slice(-MAX_RAW_CHUNKS),
  };
}

/**
 * The live record of a session taken in: the recording's older lines (`entries`, null when it records
 * nowhere), then the chunks the program kept (`history`), then those heard meanwhile (`heard`).
 */
export function recordFromHistory(
  key: string,
  settings: ConnectSettings,
  history: SessionHistory,
  entries: readonly LogEntry[] | null,
  heard: readonly DataBatchItem[],
  now: number,
): SessionRecord {
  const fresh = newLiveRecord(key, settings, now);
  const older = entries === null ? { lines: [], rawChunks: [] } : recordedBefore(history, entries);
  let rxBytes = 0;
  let txBytes = 0;
  for (const line of older.lines) {
    if (line.direction === "tx") txBytes += line.data.length;
    else rxBytes += line.data.length;
  }
  const past: SessionRecord = {
    ...fresh,
    lines: appendCapped(fresh.lines, older.lines, MAX_SESSION_LINES),
    rawChunks: appendCapped(fresh.rawChunks, older.rawChunks, MAX_RAW_CHUNKS),
    lineBuffer: lineStartText(history),
    nextLineIndex: older.lines.length,
    chunkCount: older.rawChunks.length,
    rxBytes,
    txBytes,
    recording: history.recording,
  };
  const kept = itemsAfter(key, history, 0, entries !== null);
  return foldDataBatch(new Map([[key, past]]), [...kept, ...heard]).get(key) ?? past;
}
