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

function hexDigit(code: number): number {
  if (code >= 48 && code <= 57) return code - 48;
  const lower = code | 32;
  return lower >= 97 && lower <= 102 ? lower - 87 : -1;
}

/**
 * A raw chunk's hex text as bytes; parts that are not two hex digits are skipped. Walks the text once
 * without splitting it: the terminal decodes every received chunk with it.
 */
export function hexToBytes(hex: string): Uint8Array {
  const out = new Uint8Array((hex.length + 1) >> 1);
  const length = hex.length;
  let count = 0;
  let start = 0;
  while (start <= length) {
    // The usual part is two digits and a blank (or the end); anything else runs to the next blank.
    const twoDigits = start + 2 === length || hex.charCodeAt(start + 2) === 32;
    if (twoDigits) {
      const high = hexDigit(hex.charCodeAt(start));
      const low = hexDigit(hex.charCodeAt(start + 1));
      if (high >= 0 && low >= 0) out[count++] = (high << 4) | low;
      start += 3;
      continue;
    }
    const end = hex.indexOf(" ", start);
    start = end < 0 ? length + 1 : end + 1;
  }
  return out.subarray(0, count);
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
