// A view's rows, fed only the chunks that are new since the last render.

import { useRef } from "react";
import type { RawChunk } from "../store/sessionTypes";
import type { RowWindow, StreamRows } from "./streamRows";

/**
 * The rows of `chunks`, decoded afresh only when `key` (what else the rows depend on: baud rate,
 * packet settings) changes. A full buffer that dropped old chunks for new ones (same length) moves
 * the rows only while autoscroll is on, so the rows a reader looks at stay put.
 */
export function useStreamRows<K, T>(chunks: readonly RawChunk[], key: K, autoScroll: boolean, make: (key: K) => StreamRows<T>): RowWindow<T> {
  const held = useRef<{ key: K; list: StreamRows<T> } | null>(null);
  if (!held.current || !Object.is(held.current.key, key)) held.current = { key, list: make(key) };
  const { list } = held.current;
  if (autoScroll || chunks.length !== list.chunkCount) list.update(chunks);
  return list.window;
}
