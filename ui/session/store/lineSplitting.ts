import type { Direction, RawChunk, SessionLine } from "./sessionTypes";
import type { LogEntry } from "../../bindings/records";
import { decodeHex } from "../../common/hex";

/**
 * Pushes `items` onto `array` in place, then drops from the front whatever exceeds `cap`.
 * Returns the same array.
 */
export function appendCapped<T>(array: T[], items: readonly T[], cap: number): T[] {
  if (items.length > cap) items = items.slice(items.length - cap);
  for (const item of items) array.push(item);
  const excess = array.length - cap;
  if (excess > 0) array.splice(0, excess);
  return array;
}

/**
 * Splits `text` at each LF (a CR directly before it is part of the line end).
 * Returns the complete segments (still holding any CR that did not end a line) and the unfinished rest.
 */
export function splitAtLineFeeds(text: string): { complete: string[]; rest: string } {
  const complete: string[] = [];
  let start = 0;
  for (let lf = text.indexOf("\n"); lf !== -1; lf = text.indexOf("\n", start)) {
    const end = lf > start && text.charCodeAt(lf - 1) === 13 ? lf - 1 : lf;
    complete.push(text.slice(start, end));
    start = lf + 1;
  }
  return { complete, rest: start === 0 ? text : text.slice(start) };
}

/** Received text: joins the buffer with new data; complete lines lose every CR. */
export function splitReceived(buffer: string, data: string): { lines: string[]; rest: string } {
  // The buffer never holds a LF, so a chunk without one only extends it.
  if (!data.includes("\n")) return { lines: [], rest: buffer + data };
  const { complete, rest } = splitAtLineFeeds(buffer + data);
  return { lines: complete.map(stripCarriageReturns), rest };
}

function stripCarriageReturns(segment: string): string {
  return segment.includes("\r") ? segment.replaceAll("\r", "") : segment;
}

/** A sent record's text without the one line end its send added (CR LF, LF or a lone CR). */
export function withoutSentLineEnd(text: string): string {
  if (text.endsWith("\r\n")) return text.slice(0, -2);
  return text.endsWith("\n") || text.endsWith("\r") ? text.slice(0, -1) : text;
}

/** A recording's log laid out in lines, with the received text after its last line end. */
export interface RecordingLayout {
  lines: SessionLine[];
  rawChunks: RawChunk[];
  /** Received text not yet ended by a line end, and the stamp of its last record. */
  rest: string;
  restTs: number;
}

/**
 * Lines and raw chunks of a recording, from its log records in file order, laid out as the live pane
 * lays them out: every sent record is one line of its own (without the line end its send added), and
 * received text is split at its own line ends. An unfinished received line waits across sent records
 * and, once completed, follows them, so neither direction's text is joined to the other's.
 */
export function layOutRecording(entries: readonly LogEntry[]): RecordingLayout {
  const lines: SessionLine[] = [];
  const rawChunks: RawChunk[] = [];
  let received = "";
  let receivedTs = 0;
  for (const entry of entries) {
    const direction: Direction = entry.dir === "tx" ? "tx" : "rx";
    if (direction === "tx") {
      const at = lines.length;
      lines.push({ ts: entry.ts, data: withoutSentLineEnd(entry.data), lineIndex: at, direction, recordLine: at });
    } else {
      const { complete, rest } = splitAtLineFeeds(received + entry.data);
      for (const data of complete) {
        const at = lines.length;
        lines.push({ ts: entry.ts, data, lineIndex: at, direction, recordLine: at });
      }
      received = rest;
      receivedTs = entry.ts;
    }
    // A record without bytes, or whose hex text does not read, gives no chunk.
    const decoded = typeof entry.hex === "string" && entry.hex !== "" ? decodeHex(entry.hex) : null;
    if (decoded?.ok) rawChunks.push({ bytes: decoded.bytes, ts: entry.ts, direction });
  }
  return { lines, rawChunks, rest: received, restTs: receivedTs };
}

/** Lines and raw chunks of a reopened recording: its layout, an unfinished last line included. */
export function buildHistoricalLines(entries: readonly LogEntry[]): {
  lines: SessionLine[];
  rawChunks: RawChunk[];
} {
  const { lines, rawChunks, rest, restTs } = layOutRecording(entries);
  const at = lines.length;
  if (rest !== "") lines.push({ ts: restTs, data: rest, lineIndex: at, direction: "rx", recordLine: at });
  return { lines, rawChunks };
}
