// Cutting the byte stream into packet frames: by silence, by start and end
// bytes, or by a fixed length.

import { leadingHexNumber } from "../../../common/hex";
import type { RawChunk } from "../../store/sessionTypes";
import { delimiterCutter, fixedCutter, gapCutter, NO_FRAMES, type FrameCutter } from "../frameCutters";
import { splitFramesByGap, type ByteFrame } from "../gapFrames";
import type { PacketConfig } from "./packetConfig";

const FALLBACK_GAP_MS = 10;

/**
 * A typed hex byte ("02", "0x2e", "02 03" reads 2): null when blank, NaN when
 * it holds no hex digits. Values outside 0-255 never equal a byte.
 */
export function readHexByteText(value: string): number | null {
  const trimmed = value.trim();
  if (trimmed === "") return null;
  return leadingHexNumber(trimmed) ?? Number.NaN;
}

export { splitFramesByGap };

/** A frame cut from the byte stream: from byte `fromAt` of chunk `from` to before byte `toEnd` of chunk `to`. */
export interface StreamSpan {
  from: number;
  fromAt: number;
  to: number;
  toEnd: number;
}

export function delimiterSpans(chunks: readonly RawChunk[], start: number | null, end: number | null): StreamSpan[] {
  const spans: StreamSpan[] = [];
  let current: StreamSpan | null = null;
  let inside = start === null;
  for (let i = 0; i < chunks.length; i++) {
    const bytes = chunks[i].bytes;
    for (let j = 0; j < bytes.length; j++) {
      const b = bytes[j];
      if (start !== null && b === start) {
        if (current) spans.push(current);
        current = { from: i, fromAt: j, to: i, toEnd: j + 1 };
        inside = true;
      } else if (inside) {
        current ??= { from: i, fromAt: j, to: i, toEnd: j + 1 };
        current.to = i;
        current.toEnd = j + 1;
        if (end !== null && b === end) {
          spans.push(current);
          current = null;
          inside = start === null;
        }
      }
    }
  }
  if (current) spans.push(current);
  return spans;
}

export function fixedSpans(chunks: readonly RawChunk[], frameLength: number): StreamSpan[] {
  const length = Math.floor(frameLength);
  const spans: StreamSpan[] = [];
  if (!(length > 0)) return spans;
  let current: StreamSpan | null = null;
  let taken = 0;
  for (let i = 0; i < chunks.length; i++) {
    const count = chunks[i].bytes.length;
    let j = 0;
    while (j < count) {
      current ??= { from: i, fromAt: j, to: i, toEnd: j };
      // As many bytes of this chunk as the frame still needs.
      const step = Math.min(length - taken, count - j);
      j += step;
      taken += step;
      current.to = i;
      current.toEnd = j;
      if (taken === length) {
        spans.push(current);
        current = null;
        taken = 0;
      }
    }
  }
  if (current) spans.push(current);
  return spans;
}

export function spanFrame(chunks: readonly RawChunk[], span: StreamSpan): ByteFrame {
  const bytes: number[] = [];
  for (let i = span.from; i <= span.to; i++) {
    const data = chunks[i].bytes;
    const end = i === span.to ? span.toEnd : data.length;
    for (let j = i === span.from ? span.fromAt : 0; j < end; j++) bytes.push(data[j]);
  }
  const first = chunks[span.from];
  return { bytes, ts: first.ts, direction: first.direction };
}

/** The frames of a mode that cuts the byte stream (delimiter or fixed); null for the modes that cut by silence. */
export function streamSpans(chunks: readonly RawChunk[], config: PacketConfig): StreamSpan[] | null {
  if (framingGapMs(config) !== null) return null;
  if (config.mode === "delimiter") return delimiterSpans(chunks, readHexByteText(config.startByte), readHexByteText(config.endByte));
  if (config.mode === "fixed") return fixedSpans(chunks, config.frameLength);
  return [];
}

/** The silence that cuts frames, when the configuration frames by silence; else null. */
export function framingGapMs(config: PacketConfig): number | null {
  if (config.mode === "gap") return Math.max(1, config.gapMs);
  if (config.mode === "delimiter" && readHexByteText(config.startByte) === null && readHexByteText(config.endByte) === null) {
    return FALLBACK_GAP_MS;
  }
  return null;
}

/** The cutter of a configuration, for frames cut as the chunks arrive. */
export function packetCutter(config: PacketConfig): FrameCutter {
  const gapMs = framingGapMs(config);
  if (gapMs !== null) return gapCutter(gapMs);
  if (config.mode === "delimiter") return delimiterCutter(readHexByteText(config.startByte), readHexByteText(config.endByte));
  if (config.mode === "fixed") return fixedCutter(config.frameLength);
  return NO_FRAMES;
}

export function splitFrames(chunks: readonly RawChunk[], config: PacketConfig): ByteFrame[] {
  if (chunks.length === 0) return [];
  const gapMs = framingGapMs(config);
  if (gapMs !== null) return splitFramesByGap(chunks, gapMs);
  return (streamSpans(chunks, config) ?? []).map((span) => spanFrame(chunks, span));
}
