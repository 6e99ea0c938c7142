import { describe, expect, it } from "vitest";
import { terminalInputBytes } from "./terminalInput";
import { parseHexBytes } from "../byteText";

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

describe("parseHexBytes", () => {
  it.each<[string, string, number[]]>([
    ["single spaces", "1B 5B 32 4A", [0x1b, 0x5b, 0x32, 0x4a]],
    ["invalid UTF-8 arrives byte for byte", "C3 28 FF", [0xc3, 0x28, 0xff]],
    ["empty parts dropped", " 0A  0D ", [0x0a, 0x0d]],
    ["empty text", "", []],
    ["lower case", "ff", [0xff]],
    ["a part that is no hex number is skipped", "41 ZZ 42", [0x41, 0x42]],
  ])("%s", (_, hex, bytes) => {
    expect(parseHexBytes(hex)).toEqual(bytes);
  });
});
