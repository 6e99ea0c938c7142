// Bytes and their hex text: the one decoder of the native side's hex text ("0A FF 10"), the lenient
// reader of hex macro payloads, and the formatting of bytes as hex for what is drawn.

const HEX_PAIRS = Array.from({ length: 256 }, (_, b) => b.toString(16).toUpperCase().padStart(2, "0"));

// Value of a hex digit by its character code; -1 for every other character below 128.
const DIGIT_VALUES = new Int8Array(128).fill(-1);
for (let d = 0; d < 16; d++) {
  DIGIT_VALUES[d.toString(16).charCodeAt(0)] = d;
  DIGIT_VALUES[d.toString(16).toUpperCase().charCodeAt(0)] = d;
}

function digitAt(text: string, at: number): number {
  const code = text.charCodeAt(at);
  return code < 128 ? DIGIT_VALUES[code] : -1;
}

const SPACE = 32;

export type HexDecoded = { ok: true; bytes: Uint8Array } | { ok: false; reason: string };

/**
 * The bytes of hex text in the native side's form: two hex digits per byte, separated by single
 * spaces (either case; the empty text is no bytes). Anything else gives the reason it was refused.
 */
export function decodeHex(text: string): HexDecoded {
  if (text === "") return { ok: true, bytes: new Uint8Array(0) };
  if (text.length % 3 !== 2) return { ok: false, reason: `hex text of ${text.length} characters is not whole pairs` };
  const bytes = new Uint8Array((text.length + 1) / 3);
  for (let i = 0, at = 0; at < text.length; i++, at += 3) {
    const high = digitAt(text, at);
    const low = digitAt(text, at + 1);
    if (high < 0 || low < 0) return { ok: false, reason: `not a hex pair at character ${at + 1}` };
    if (at + 2 < text.length && text.charCodeAt(at + 2) !== SPACE) {
      return { ok: false, reason: `no single space after the pair at character ${at + 1}` };
    }
    bytes[i] = (high << 4) | low;
  }
  return { ok: true, bytes };
}

/** Two upper-case hex digits of one byte. */
export function hexByte(value: number): string {
  return HEX_PAIRS[value & 0xff];
}

/** Bytes `from` to `to` (the end by default) as upper-case hex pairs separated by single spaces. */
export function bytesToHex(bytes: ArrayLike<number>, from = 0, to = bytes.length): string {
  let text = "";
  for (let i = from; i < to; i++) text += i === from ? HEX_PAIRS[bytes[i] & 0xff] : " " + HEX_PAIRS[bytes[i] & 0xff];
  return text;
}

const MACRO_HEX_PREFIX = /^([+-]?)(0[xX])?/;
const MACRO_HEX_DIGITS = /^[0-9a-fA-F]+/;

/**
 * The numbers of a hex macro's payload: each white-space separated token read as a hexadecimal integer
 * from its start (an optional sign and "0x", then the digits that follow); tokens with no digit there
 * are dropped. Every payload reads: values are not range-checked here, the send command refuses
 * anything that is not a byte.
 */
export function parseMacroHex(payload: string): number[] {
  const values: number[] = [];
  for (const token of payload.split(/\s+/)) {
    const prefix = MACRO_HEX_PREFIX.exec(token)!;
    const digits = MACRO_HEX_DIGITS.exec(token.slice(prefix[0].length));
    if (digits === null) continue;
    const value = parseInt(digits[0], 16);
    values.push(prefix[1] === "-" ? -value : value);
  }
  return values;
}
