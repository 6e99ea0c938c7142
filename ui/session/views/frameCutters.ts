// Cutting the byte stream into frames one chunk at a time, carrying the unfinished frame from
// chunk to chunk: by silence, by start and end bytes, or by a fixed length.

import type { RawChunk } from "../store/sessionTypes";
import type { ByteFrame } from "./gapFrames";

/** A frame being cut: its bytes so far and `seq`, the running number of its first byte's chunk. */
export interface CutFrame extends ByteFrame {
  seq: number;
}

export interface FrameCutter {
  /** Cuts one chunk's bytes; every frame the chunk completes goes to `close`, in order. */
  push(chunk: RawChunk, bytes: Uint8Array, seq: number, close: (frame: CutFrame) => void): void;
  /** The frame still open after the last chunk (no end seen yet), or null. */
  open(): CutFrame | null;
}

const startFrame = (chunk: RawChunk, seq: number): CutFrame => ({ bytes: [], ts: chunk.ts, direction: chunk.direction, seq });

/**
 * A frame ends when the next chunk comes later than `gapMs` after the one before it, or from the other
 * direction; with `isWhole`, also right after a byte that makes the frame whole.
 */
export function gapCutter(gapMs: number, isWhole?: (bytes: readonly number[]) => boolean): FrameCutter {
  let current: CutFrame | null = null;
  let lastTs = 0;
  return {
    push(chunk, bytes, seq, close) {
      if (current && (chunk.ts - lastTs > gapMs || chunk.direction !== current.direction)) {
        close(current);
        current = null;
      }
      lastTs = chunk.ts;
      for (const b of bytes) {
        current ??= startFrame(chunk, seq);
        current.bytes.push(b);
        if (isWhole?.(current.bytes)) {
          close(current);
          current = null;
        }
      }
    },
    open: () => current,
  };
}

/**
 * A start byte opens a frame (closing the one before), an end byte closes it. Without a start byte
 * every byte after an end opens the next frame; with one, bytes between an end and the next start are skipped.
 */
export function delimiterCutter(start: number | null, end: number | null): FrameCutter {
  let current: CutFrame | null = null;
  let inside = start === null;
  return {
    push(chunk, bytes, seq, close) {
      for (const b of bytes) {
        if (start !== null && b === start) {
          if (current) close(current);
          current = startFrame(chunk, seq);
          current.bytes.push(b);
          inside = true;
        } else if (inside) {
          current ??= startFrame(chunk, seq);
          current.bytes.push(b);
          if (end !== null && b === end) {
            close(current);
            current = null;
            inside = start === null;
          }
        }
      }
    },
    open: () => current,
  };
}

/** Frames of `frameLength` bytes (rounded down); a length under 1 cuts nothing. */
export function fixedCutter(frameLength: number): FrameCutter {
  const length = Math.floor(frameLength);
  let current: CutFrame | null = null;
  return {
    push(chunk, bytes, seq, close) {
      if (!(length > 0)) return;
      for (const b of bytes) {
        current ??= startFrame(chunk, seq);
        current.bytes.push(b);
        if (current.bytes.length === length) {
          close(current);
          current = null;
        }
      }
    },
    open: () => current,
  };
}

/** Cuts nothing: a frame mode this program does not know. */
export const NO_FRAMES: FrameCutter = { push: () => {}, open: () => null };
