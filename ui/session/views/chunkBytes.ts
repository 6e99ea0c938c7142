// The bytes of a raw chunk, parsed once per chunk object.

import type { RawChunk } from "../store/sessionTypes";
import { parseHexBytes } from "./byteText";

const cache = new WeakMap<RawChunk, readonly number[]>();

export function chunkBytes(chunk: RawChunk): readonly number[] {
  let bytes = cache.get(chunk);
  if (!bytes) {
    bytes = parseHexBytes(chunk.hex);
    cache.set(chunk, bytes);
  }
  return bytes;
}
