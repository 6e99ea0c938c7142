// Cutting the byte stream into packet frames: by silence, by start and end
// bytes, or by a fixed length.

import type { RawChunk } from "../../store/sessionTypes";
import { chunkBytes } from "../chunkBytes";
import { splitFramesByGap, type ByteFrame } from "../gapFrames";
import type { PacketConfig } from "./packetConfig";

const FALLBACK_GAP_MS = 10;
const HEX_BYTE_TEXT = /^[+-]?(?:0[xX])?([0-9a-fA-F]*)/;

/**
 * A typed hex byte ("02", "0x2e", "02 03" reads 2): null when blank, NaN when
 * it holds no hex digits. Values outside 0-255 never equal a byte.
 */
export function readHexByteText(value: string): number | null {
  const trimmed = value.trim();
  if (trimmed === "") return null;
  const match = HEX_BYTE_TEXT.exec(trimmed);
  const digits = match?.[1] ?? "";
  if (digits === "") return Number.NaN;
  const magnitude = Number.parseInt(digits, 16);
  return trimmed.startsWith("-") ? -magnitude : magnitude;
}

export { splitFramesByGap };

// Every byte of every chunk in order, with its chunk's time and direction.
function* streamBytes(chunks: readonly RawChunk[]) {
  for (const chunk of chunks) for (const b of chunkBytes(chunk)) yield { b, chunk };
}

export function splitFramesByDelimiter(chunks: readonly RawChunk[], start: number | null, end: number | null): ByteFrame[] {
  const frames: ByteFrame[] = [];
  let current: ByteFrame | null = null;
  let inside = start === null;
  for (const { b, chunk } of streamBytes(chunks)) {
    if (start !== null && b === start) {
      if (current) frames.push(current);
      current = { bytes: [b], ts: chunk.ts, direction: chunk.direction };
      inside = true;
    } else if (inside) {
      current ??= { bytes: [], ts: chunk.ts, direction: chunk.direction };
      current.bytes.push(b);
      if (end !== null && b === end) {
        frames.push(current);
        current = null;
        inside = start === null;
      }
    }
  }
  if (current) frames.push(current);
  return frames;
}

export function splitFramesFixed(chunks: readonly RawChunk[], frameLength: number): ByteFrame[] {
  const length = Math.floor(frameLength);
  const frames: ByteFrame[] = [];
  if (!(length > 0)) return frames;
  let current: ByteFrame | null = null;
  for (const { b, chunk } of streamBytes(chunks)) {
    current ??= { bytes: [], ts: chunk.ts, direction: chunk.direction };
    current.bytes.push(b);
    if (current.bytes.length === length) {
      frames.push(current);
      current = null;
    }
  }
  if (current) frames.push(current);
  return frames;
}

/** The silence that cuts frames, when the configuration frames by silence; else null. */
export function framingGapMs(config: PacketConfig): number | null {
  if (config.mode === "gap") return Math.max(1, config.gapMs);
  if (config.mode === "delimiter" && readHexByteText(config.startByte) === null && readHexByteText(config.endByte) === null) {
    return FALLBACK_GAP_MS;
  }
  return null;
}

export function splitFrames(chunks: readonly RawChunk[], config: PacketConfig): ByteFrame[] {
  if (chunks.length === 0) return [];
  const gapMs = framingGapMs(config);
  if (gapMs !== null) return splitFramesByGap(chunks, gapMs);
  switch (config.mode) {
    case "delimiter":
      return splitFramesByDelimiter(chunks, readHexByteText(config.startByte), readHexByteText(config.endByte));
    case "fixed":
      return splitFramesFixed(chunks, config.frameLength);
    default:
      return [];
  }
}
