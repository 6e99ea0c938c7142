import { describe, expect, it } from "vitest";
import { formatClockMs, formatHexBytes, parseHexBytes } from "./byteText";

describe("parseHexBytes", () => {
  it.each<[string, string, number[]]>([
    ["single spaces", "1B 5B 32 4A", [0x1b, 0x5b, 0x32, 0x4a]],
    ["invalid UTF-8 arrives byte for byte", "C3 28 FF", [0xc3, 0x28, 0xff]],
    ["empty parts dropped", " 0A  0D ", [0x0a, 0x0d]],
    ["empty text", "", []],
    ["lower case", "ff", [0xff]],
    ["a part that is no hex number is skipped", "41 ZZ 42", [0x41, 0x42]],
    ["mixed case pairs", "aB Cd", [0xab, 0xcd]],
    ["a one-digit part", "1 0A", [0x01, 0x0a]],
    ["a pair followed by no space", "41-42", [0x41]],
    ["a pair with a trailing non-hex digit", "4G 42", [0x04, 0x42]],
  ])("%s", (_, hex, bytes) => {
    expect(parseHexBytes(hex)).toEqual(bytes);
  });
});

describe("formatHexBytes", () => {
  it("upper-case pairs joined by single spaces", () => {
    expect(formatHexBytes([0, 0x0a, 0xff])).toBe("00 0A FF");
    expect(formatHexBytes([])).toBe("");
  });
});

describe("formatClockMs", () => {
  it.each<[Date, string]>([
    [new Date(2024, 0, 2, 3, 4, 5, 6), "03:04:05.006"],
    [new Date(2024, 5, 30, 23, 59, 59, 999), "23:59:59.999"],
    [new Date(2024, 5, 30, 0, 0, 0, 0), "00:00:00.000"],
  ])("local wall-clock time %s", (date, text) => {
    expect(formatClockMs(date.getTime())).toBe(text);
  });
});
