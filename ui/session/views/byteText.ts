// The text forms of bytes and times shared by the byte views.

/** The bytes of a chunk's hex text; parts that are not hex numbers are skipped. */
export function parseHexBytes(hex: string): number[] {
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
  return value.toString(16).toUpperCase().padStart(2, "0");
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
