// Rows derived from all raw chunks, kept while nothing they depend on changed.

import { useRef } from "react";
import type { RawChunk } from "../store/sessionTypes";
import { chunkSnapshot, needsRecompute, type ChunkSnapshot } from "./chunkSnapshot";

export function useChunkRows<K, R>(chunks: readonly RawChunk[], key: K, autoScroll: boolean, compute: (chunks: readonly RawChunk[], key: K) => R): R {
  const held = useRef<{ snapshot: ChunkSnapshot<K>; rows: R } | null>(null);
  const now = chunkSnapshot(chunks, key);
  if (!held.current || needsRecompute(held.current.snapshot, now, autoScroll)) {
    held.current = { snapshot: now, rows: compute(chunks, key) };
  }
  return held.current.rows;
}
