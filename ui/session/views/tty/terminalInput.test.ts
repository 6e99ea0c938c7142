import { describe, expect, it } from "vitest";
import { terminalInputBytes } from "./terminalInput";

describe("terminalInputBytes", () => {
  it.each<[string, string, number[]]>([
    ["a letter", "a", [0x61]],
    ["an escape sequence", "\x1b[A", [27, 91, 65]],
    ["Latin-1 stays one byte", "é", [0xe9]],
    ["€ keeps the low byte of U+20AC", "€", [0xac]],
    ["an emoji is one character: low byte of its high surrogate", "😀", [0x3d]],
    ["a paste", "ab\r", [0x61, 0x62, 0x0d]],
    ["nothing", "", []],
  ])("%s", (_, text, bytes) => {
    expect(terminalInputBytes(text)).toEqual(bytes);
  });
});
