// Bytes and their hex text: both directions, the two hex parsers the sending controls use, and the
// chunks a byte view has not drawn yet.
const HEX_DIGITS = "0123456789ABCDEF";
const encoder = new TextEncoder();

/** UTF-8 bytes of `text`. */
export function textToBytes(text: string): Uint8Array {
  return encoder.encode(text);
}

/** Bytes as upper-case hex pairs separated by single spaces (the form of a raw chunk's `hex`). */
export function bytesToHex(bytes: ArrayLike<number>): string {
  const parts = new Array<string>(bytes.length);
  for (let i = 0; i < bytes.length; i++) {
    const b = (bytes[i] ?? 0) & 255;
    parts[i] = HEX_DIGITS.charAt(b >> 4) + HEX_DIGITS.charAt(b & 15);
  }
  return parts.join(" ");
}

/** UTF-8 bytes of `text` as hex text. */
export function textToHex(text: string): string {
  return bytesToHex(textToBytes(text));
}

/** A raw chunk's hex text as bytes; pairs that are not hex are skipped. */
export function hexToBytes(hex: string): Uint8Array {
  const pairs = hex.split(" ").filter((pair) => /^[0-9a-fA-F]{2}$/.test(pair));
  return Uint8Array.from(pairs, (pair) => Number.parseInt(pair, 16));
}

function pairsToBytes(digits: string): number[] {
  const bytes: number[] = [];
  for (let i = 0; i < digits.length; i += 2) bytes.push(Number.parseInt(digits.slice(i, i + 2), 16));
  return bytes;
}

/**
 * What the input bar's hex mode sends: white space and colons are ignored; null unless a non-empty,
 * even run of hex digits is left.
 */
export function parseHexInput(text: string): number[] | null {
  const digits = text.replace(/[\s:]/g, "");
  if (digits === "" || digits.length % 2 !== 0 || !/^[0-9a-fA-F]+$/.test(digits)) return null;
  return pairsToBytes(digits);
}

/**
 * A hex macro's payload ("0A 1b ff"): only white space is ignored, and an empty payload is zero
 * bytes; null when anything else is in it.
 */
export function parseMacroHex(text: string): number[] | null {
  const digits = text.replace(/\s+/g, "");
  if (digits.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(digits)) return null;
  return pairsToBytes(digits);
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
