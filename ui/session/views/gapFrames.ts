// Cutting raw chunks into frames by the silence between them: a frame ends
// when the next chunk comes later than the gap or from the other direction.

import type { Direction, RawChunk } from "../store/sessionTypes";
import { chunkBytes } from "./chunkBytes";

export interface ByteFrame {
  bytes: number[];
  /** Time and direction of the frame's first chunk. */
  ts: number;
  direction: Direction;
}

export function splitFramesByGap(chunks: readonly RawChunk[], gapMs: number): ByteFrame[] {
  const frames: ByteFrame[] = [];
  if (chunks.length === 0) return frames;
  let current: ByteFrame = { bytes: [], ts: chunks[0].ts, direction: chunks[0].direction };
  let previousTs = chunks[0].ts;
  for (const chunk of chunks) {
    const silence = chunk.ts - previousTs;
    previousTs = chunk.ts;
    if (current.bytes.length > 0 && (silence > gapMs || chunk.direction !== current.direction)) {
      frames.push(current);
      current = { bytes: [], ts: chunk.ts, direction: chunk.direction };
    }
    const data = chunkBytes(chunk);
    if (current.bytes.length === 0) current = { bytes: [], ts: chunk.ts, direction: chunk.direction };
    for (const b of data) current.bytes.push(b);
  }
  if (current.bytes.length > 0) frames.push(current);
  return frames;
}
