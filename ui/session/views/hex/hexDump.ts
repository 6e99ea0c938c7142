// The Hex view's cards: one classic 16-bytes-a-row dump per raw chunk.

import type { RawChunk } from "../../store/sessionTypes";
import { formatHex, hexByte } from "../../../common/hex";
import { chunkRowSource, StreamRows } from "../streamRows";

export const BYTES_PER_ROW = 16;

const ASCII_CELLS = Array.from({ length: 256 }, (_, b) => (b >= 32 && b <= 126 ? String.fromCharCode(b) : "·"));

/** One 16-cell hex column: missing cells are blank, an extra space after the 8th. */
export function hexCells(row: ArrayLike<number>, from = 0): string {
  let text = "";
  for (let i = 0; i < BYTES_PER_ROW; i++) {
    if (i > 0) text += i === 8 ? "  " : " ";
    text += from + i < row.length ? hexByte(row[from + i]) : "  ";
  }
  return text;
}

/** Printable ASCII as itself, every other byte as a middle dot, padded to 16. */
export function asciiCells(row: ArrayLike<number>, from = 0): string {
  let text = "";
  const end = Math.min(row.length, from + BYTES_PER_ROW);
  for (let i = from; i < end; i++) text += ASCII_CELLS[row[i] & 0xff];
  return text.padEnd(BYTES_PER_ROW, " ");
}

export function formatHexDump(bytes: ArrayLike<number>): string {
  let text = "";
  for (let at = 0; at < bytes.length; at += BYTES_PER_ROW) {
    if (at > 0) text += "\n";
    text += `${formatHex(at, 4)}  ${hexCells(bytes, at)}  ${asciiCells(bytes, at)}`;
  }
  return text;
}

export interface HexDumpEntry {
  /** The chunk's own bytes, not a copy. */
  bytes: Uint8Array;
  ts: number;
  direction: RawChunk["direction"];
  byteCount: number;
  readonly dump: string;
  /** First height guess for the virtualised list, in px. */
  estimatedHeight: number;
}

const entryCache = new WeakMap<RawChunk, HexDumpEntry>();

/**
 * The card of one chunk; each chunk object gets one. The dump text is formatted when a card is
 * first drawn: at a fast feed most cards scroll past unseen.
 */
export function hexDumpEntry(chunk: RawChunk): HexDumpEntry {
  let entry = entryCache.get(chunk);
  if (!entry) {
    const { bytes } = chunk;
    const rows = Math.max(1, Math.ceil(bytes.length / BYTES_PER_ROW));
    let dump: string | undefined;
    entry = {
      bytes,
      ts: chunk.ts,
      direction: chunk.direction,
      byteCount: bytes.length,
      get dump() {
        dump ??= formatHexDump(bytes);
        return dump;
      },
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

/** The cards of a chunk list, one per chunk, fed as the chunks arrive. */
export const hexDumpRows = () => new StreamRows(() => chunkRowSource(hexDumpEntry));
