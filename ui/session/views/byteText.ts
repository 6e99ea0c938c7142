// The text forms of bytes and times shared by the byte views.

const HEX_PAIRS = Array.from({ length: 256 }, (_, b) => b.toString(16).toUpperCase().padStart(2, "0"));

// Value of a hex digit by its character code; -1 for other characters.
const DIGIT_VALUES = new Int8Array(128).fill(-1);
for (let d = 0; d < 16; d++) {
  DIGIT_VALUES[d.toString(16).charCodeAt(0)] = d;
  DIGIT_VALUES[d.toString(16).toUpperCase().charCodeAt(0)] = d;
}
const digit = (hex: string, at: number) => DIGIT_VALUES[hex.charCodeAt(at)] ?? -1;

/** The bytes of the form the store writes ("0A FF 10"); null for any other text. */
function parseHexPairs(hex: string): number[] | null {
  if (hex.length % 3 !== 2) return null;
  const bytes = new Array<number>((hex.length + 1) / 3);
  for (let i = 0, at = 0; at < hex.length; i++, at += 3) {
    const high = digit(hex, at);
    const low = digit(hex, at + 1);
    if (high < 0 || low < 0 || (at + 2 < hex.length && hex.charCodeAt(at + 2) !== 32)) return null;
    bytes[i] = high * 16 + low;
  }
  return bytes;
}

/** The bytes of a chunk's hex text; parts that are not hex numbers are skipped. */
export function parseHexBytes(hex: string): number[] {
  if (hex === "") return [];
  const pairs = parseHexPairs(hex);
  if (pairs) return pairs;
  const bytes: number[] = [];
  for (const part of hex.split(" ")) {
    if (part === "") continue;
    const value = Number.parseInt(part, 16);
    if (Number.isFinite(value)) bytes.push(value & 0xff);
  }
  return bytes;
}

/** Two upper-case hex digits of one byte. */
export function hexByte(value: number): string {
  return HEX_PAIRS[value & 0xff];
}

/** Each byte as two upper-case hex digits, joined by single spaces. */
export function formatHexBytes(bytes: readonly number[]): string {
  return bytes.map(hexByte).join(" ");
}

const two = (n: number) => String(n).padStart(2, "0");

/** Local wall-clock time as HH:MM:SS.mmm. */
export function formatClockMs(ms: number): string {
  const d = new Date(ms);
  return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}.${String(d.getMilliseconds()).padStart(3, "0")}`;
}
