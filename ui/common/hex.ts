// Bytes and numbers as hex text, read and written in one place: the decoder of the native side's hex
// text ("0A FF 10"), digit pairs with the separators a caller allows ("41:42", "41,42"), the hex number
// a typed text starts with ("0x2E", "-1"), the lenient reader of hex macro payloads, and the formatting
// of bytes and numbers as upper-case hex for what is drawn.

const HEX_PAIRS = Array.from({ length: 256 }, (_, b) => formatHex(b, 2));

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

/** The byte of the two hex digits at `at`; -1 when either is not a hex digit. */
function pairAt(text: string, at: number): number {
  const high = digitAt(text, at);
  const low = digitAt(text, at + 1);
  return high < 0 || low < 0 ? -1 : (high << 4) | low;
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
    const byte = pairAt(text, at);
    if (byte < 0) return { ok: false, reason: `not a hex pair at character ${at + 1}` };
    if (at + 2 < text.length && text.charCodeAt(at + 2) !== SPACE) {
      return { ok: false, reason: `no single space after the pair at character ${at + 1}` };
    }
    bytes[i] = byte;
  }
  return { ok: true, bytes };
}

/**
 * The bytes that typed hex digits spell once every character `separators` matches is removed (a global
 * pattern: with white space and colons, "41 42", "41:42" and "4142" are the same): each pair of digits is
 * one byte, in order. Null when a character left is not a hex digit or a digit has no pair; nothing left
 * is no bytes, for the caller to take or refuse.
 */
export function hexPairsToBytes(text: string, separators: RegExp): Uint8Array | null {
  const digits = text.replaceAll(separators, "");
  if (digits.length % 2 !== 0) return null;
  const bytes = new Uint8Array(digits.length / 2);
  for (let i = 0; i < bytes.length; i++) {
    const byte = pairAt(digits, 2 * i);
    if (byte < 0) return null;
    bytes[i] = byte;
  }
  return bytes;
}

/** True when `text` is one or more hex digits and nothing else. */
export function isHexDigits(text: string): boolean {
  if (text === "") return false;
  for (let at = 0; at < text.length; at++) if (digitAt(text, at) < 0) return false;
  return true;
}

const LEADING_HEX_NUMBER = /^([+-]?)(?:0[xX])?([0-9a-fA-F]*)/;

/**
 * The hex number `text` starts with: an optional sign, an optional "0x" or "0X", then the longest run of
 * hex digits that follows, whatever comes after it ("2Eh" and "02 03" read 0x2E and 2). Null when no
 * digit is there. Values are not range-checked.
 */
export function leadingHexNumber(text: string): number | null {
  const [, sign, digits] = LEADING_HEX_NUMBER.exec(text)!;
  if (digits === "") return null;
  const value = Number.parseInt(digits, 16);
  return sign === "-" ? -value : value;
}

/** Two upper-case hex digits of one byte. */
export function hexByte(value: number): string {
  return HEX_PAIRS[value & 0xff];
}

/** A whole number of at least zero as upper-case hex digits, zero-padded to at least `minDigits`. */
export function formatHex(value: number, minDigits = 1): string {
  return value.toString(16).toUpperCase().padStart(minDigits, "0");
}

/** Bytes `from` to `to` (the end by default) as upper-case hex pairs separated by single spaces. */
export function bytesToHex(bytes: ArrayLike<number>, from = 0, to = bytes.length): string {
  let text = "";
  for (let i = from; i < to; i++) text += i === from ? HEX_PAIRS[bytes[i] & 0xff] : " " + HEX_PAIRS[bytes[i] & 0xff];
  return text;
}

/**
 * The numbers of a hex macro's payload: each white-space separated token read by `leadingHexNumber`;
 * tokens with no digit there are dropped. Every payload reads: values are not range-checked here, the
 * send command refuses anything that is not a byte.
 */
export function parseMacroHex(payload: string): number[] {
  const values: number[] = [];
  for (const token of payload.split(/\s+/)) {
    const value = leadingHexNumber(token);
    if (value !== null) values.push(value);
  }
  return values;
}
