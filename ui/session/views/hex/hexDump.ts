// The Hex view's cards: one classic 16-bytes-a-row dump per raw chunk.

import type { RawChunk } from "../../store/sessionTypes";
import { hexByte } from "../byteText";
import { chunkBytes } from "../chunkBytes";

export const BYTES_PER_ROW = 16;
export const MAX_HEX_CARDS = 10_000;

const ASCII_CELLS = Array.from({ length: 256 }, (_, b) => (b >= 32 && b <= 126 ? String.fromCharCode(b) : "·"));

/** One 16-cell hex column: missing cells are blank, an extra space after the 8th. */
export function hexCells(row: readonly number[], from = 0): string {
  let text = "";
  for (let i = 0; i < BYTES_PER_ROW; i++) {
    if (i > 0) text += i === 8 ? "  " : " ";
    text += from + i < row.length ? hexByte(row[from + i]) : "  ";
  }
  return text;
}

/** Printable ASCII as itself, every other byte as a middle dot, padded to 16. */
export function asciiCells(row: readonly number[], from = 0): string {
  let text = "";
  const end = Math.min(row.length, from + BYTES_PER_ROW);
  for (let i = from; i < end; i++) text += ASCII_CELLS[row[i] & 0xff];
  return text.padEnd(BYTES_PER_ROW, " ");
}

export function formatHexDump(bytes: readonly number[]): string {
  let text = "";
  for (let at = 0; at < bytes.length; at += BYTES_PER_ROW) {
    if (at > 0) text += "\n";
    text += `${at.toString(16).toUpperCase().padStart(4, "0")}  ${hexCells(bytes, at)}  ${asciiCells(bytes, at)}`;
  }
  return text;
}

export interface HexDumpEntry {
  hex: string;
  ts: number;
  direction: RawChunk["direction"];
  byteCount: number;
  dump: string;
  /** First height guess for the virtualised list, in px. */
  estimatedHeight: number;
}

const entryCache = new WeakMap<RawChunk, HexDumpEntry>();

/** The card of one chunk; each chunk object is formatted once. */
export function hexDumpEntry(chunk: RawChunk): HexDumpEntry {
  let entry = entryCache.get(chunk);
  if (!entry) {
    const bytes = chunkBytes(chunk);
    const rows = Math.max(1, Math.ceil(bytes.length / BYTES_PER_ROW));
    entry = {
      hex: chunk.hex,
      ts: chunk.ts,
      direction: chunk.direction,
      byteCount: bytes.length,
      dump: formatHexDump(bytes),
      estimatedHeight: 24 + rows * 22 + 14,
    };
    entryCache.set(chunk, entry);
  }
  return entry;
}

/** "1 byte", "20 bytes". */
export function byteCountText(count: number): string {
  return `${count} ${count === 1 ? "byte" : "bytes"}`;
}

export interface HexDumpList {
  entries: readonly HexDumpEntry[];
  /** The chunk count and newest chunk the entries were built from. */
  chunkCount: number;
  newest: RawChunk | null;
}

export const EMPTY_HEX_DUMP_LIST: HexDumpList = { entries: [], chunkCount: 0, newest: null };

function buildFrom(chunks: readonly RawChunk[]): HexDumpList {
  const from = Math.max(0, chunks.length - MAX_HEX_CARDS);
  return {
    entries: chunks.slice(from).map(hexDumpEntry),
    chunkCount: chunks.length,
    newest: chunks.at(-1) ?? null,
  };
}

/**
 * At the buffer's cap the store drops as many old chunks as it takes new ones: when the built
 * newest chunk is still there, the cards move up by that many and only the new chunks are formatted.
 */
function shiftedAtCap(list: HexDumpList, chunks: readonly RawChunk[]): HexDumpList | null {
  if (list.newest === null || list.entries.length !== Math.min(chunks.length, MAX_HEX_CARDS)) return null;
  const at = chunks.lastIndexOf(list.newest);
  if (at < 0) return null;
  const added = chunks.slice(at + 1).map(hexDumpEntry);
  return { entries: [...list.entries.slice(added.length), ...added], chunkCount: chunks.length, newest: chunks.at(-1) ?? null };
}

/**
 * The card list after the chunk list changed. New chunks are appended; a
 * shorter list (cleared buffer) starts afresh; a full buffer that dropped old
 * chunks for new ones is rebuilt only while autoscroll is on, so the cards a
 * reader looks at do not move.
 */
export function updateHexDumpList(list: HexDumpList, chunks: readonly RawChunk[], autoScroll: boolean): HexDumpList {
  const newest = chunks.at(-1) ?? null;
  if (chunks.length === list.chunkCount && newest === list.newest) return list;
  if (chunks.length === list.chunkCount) return autoScroll ? (shiftedAtCap(list, chunks) ?? buildFrom(chunks)) : list;
  // A shorter list, or one that no longer continues the built one (cleared and refilled, another session).
  if (chunks.length < list.chunkCount || (list.chunkCount > 0 && chunks[list.chunkCount - 1] !== list.newest)) {
    return buildFrom(chunks);
  }
  const added = chunks.slice(list.chunkCount).map(hexDumpEntry);
  const entries = [...list.entries, ...added];
  return {
    entries: entries.length > MAX_HEX_CARDS ? entries.slice(entries.length - MAX_HEX_CARDS) : entries,
    chunkCount: chunks.length,
    newest,
  };
}
