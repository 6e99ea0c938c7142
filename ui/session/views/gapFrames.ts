// Cutting raw chunks into frames by the silence between them: a frame ends
// when the next chunk comes later than the gap or from the other direction.

import type { Direction, RawChunk } from "../store/sessionTypes";

export interface ByteFrame {
  bytes: number[];
  /** Time and direction of the frame's first chunk. */
  ts: number;
  direction: Direction;
}

/** A frame as chunk positions: `from` is its first chunk with bytes, `to` the position after its last. */
export interface FrameSpan {
  from: number;
  to: number;
}

export function gapFrameSpans(chunks: readonly RawChunk[], gapMs: number): FrameSpan[] {
  const spans: FrameSpan[] = [];
  let from = -1;
  for (let i = 0; i < chunks.length; i++) {
    const chunk = chunks[i];
    if (from >= 0 && (chunk.ts - chunks[i - 1].ts > gapMs || chunk.direction !== chunks[from].direction)) {
      spans.push({ from, to: i });
      from = -1;
    }
    if (from < 0 && chunk.bytes.length > 0) from = i;
  }
  if (from >= 0) spans.push({ from, to: chunks.length });
  return spans;
}

function spanFrame(chunks: readonly RawChunk[], { from, to }: FrameSpan): ByteFrame {
  const bytes: number[] = [];
  for (let i = from; i < to; i++) for (const b of chunks[i].bytes) bytes.push(b);
  return { bytes, ts: chunks[from].ts, direction: chunks[from].direction };
}

export function splitFramesByGap(chunks: readonly RawChunk[], gapMs: number): ByteFrame[] {
  return gapFrameSpans(chunks, gapMs).map((span) => spanFrame(chunks, span));
}

/** A decoded frame, kept under its first chunk. */
export interface CachedFrame<T> {
  last: RawChunk;
  key: unknown;
  value: T;
}

/**
 * The frames of all chunks, decoded. A frame whose first and last chunk and `key` (what else the
 * decoding depends on) are those of an earlier call is taken from `cache`, so recomputing the
 * frames of a growing chunk list decodes only the frames that are new or still growing.
 */
export function decodeFramesByGap<T>(
  chunks: readonly RawChunk[],
  gapMs: number,
  cache: WeakMap<RawChunk, CachedFrame<T>>,
  key: unknown,
  decode: (frame: ByteFrame) => T,
): T[] {
  return gapFrameSpans(chunks, gapMs).map((span) => {
    const first = chunks[span.from];
    const last = chunks[span.to - 1];
    const held = cache.get(first);
    if (held && held.last === last && held.key === key) return held.value;
    const value = decode(spanFrame(chunks, span));
    cache.set(first, { last, key, value });
    return value;
  });
}
