// What the terminal sends for typed data: one byte per character, the low
// 8 bits of its first UTF-16 unit (not UTF-8), as a byte-wide terminal does.

export function terminalInputBytes(text: string): number[] {
  const bytes: number[] = [];
  for (const char of text) bytes.push(char.charCodeAt(0) & 0xff);
  return bytes;
}
