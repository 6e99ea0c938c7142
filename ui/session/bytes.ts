// Bytes of text, and the chunks a byte view has not drawn yet.
const encoder = new TextEncoder();

/** UTF-8 bytes of `text`. */
export function textToBytes(text: string): Uint8Array {
  return encoder.encode(text);
}

/** The longest start of `text` whose UTF-8 bytes number at most `byteCount`: whole characters only. */
export function textWithinBytes(text: string, byteCount: number): string {
  let bytes = 0;
  let end = 0;
  for (const char of text) {
    const code = char.codePointAt(0) ?? 0;
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (bytes > byteCount) break;
    end += char.length;
  }
  return text.slice(0, end);
}

/**
 * The chunks appended after the first `drawn` of a record whose running count is `chunkCount`:
 * the trimmed front is accounted for, and a count below `drawn` (a cleared buffer) gives all chunks.
 */
export function chunksSince<Chunk>(
  record: { rawChunks: readonly Chunk[]; chunkCount: number },
  drawn: number,
): readonly Chunk[] {
  const { rawChunks, chunkCount } = record;
  if (drawn > chunkCount) return rawChunks;
  const fresh = Math.min(chunkCount - drawn, rawChunks.length);
  return rawChunks.slice(rawChunks.length - fresh);
}
