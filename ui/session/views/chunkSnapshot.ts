// When a view that derives its rows from all raw chunks recomputes them.

import type { RawChunk } from "../store/sessionTypes";

export interface ChunkSnapshot<K> {
  count: number;
  newest: RawChunk | null;
  /** Everything else the rows depend on (baud rate, configuration). */
  key: K;
}

export function chunkSnapshot<K>(chunks: readonly RawChunk[], key: K): ChunkSnapshot<K> {
  return { count: chunks.length, newest: chunks.at(-1) ?? null, key };
}

/**
 * New chunks or another key recompute the rows. A full buffer that dropped old
 * chunks for new ones (same count, another newest chunk) recomputes them only
 * while autoscroll is on, so the rows a reader looks at do not move.
 */
export function needsRecompute<K>(before: ChunkSnapshot<K> | null, now: ChunkSnapshot<K>, autoScroll: boolean): boolean {
  if (before === null || before.count !== now.count || !Object.is(before.key, now.key)) return true;
  return before.newest !== now.newest && autoScroll;
}
