import { describe, expect, it } from "vitest";
import { bytesToHex, decodeHex, hexByte, hexPairsToBytes, isHexDigits, leadingHexNumber, parseMacroHex } from "./hex";

const bytesOf = (text: string) => {
  const decoded = decodeHex(text);
  return decoded.ok ? [...decoded.bytes] : decoded.reason;
};

describe("decodeHex", () => {
  it.each<[string, string, number[]]>([
    ["no bytes", "", []],
    ["one pair", "0A", [0x0a]],
    ["pairs separated by single spaces", "1B 5B 32 4A", [0x1b, 0x5b, 0x32, 0x4a]],
    ["invalid UTF-8 byte for byte", "C3 28 FF", [0xc3, 0x28, 0xff]],
    ["lower and mixed case", "ff aB cD", [0xff, 0xab, 0xcd]],
    ["every digit", "01 23 45 67 89 AB CD EF ab cd ef", [0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xab, 0xcd, 0xef]],
  ])("reads %s", (_, text, bytes) => {
    expect(bytesOf(text)).toEqual(bytes);
  });

  it.each<[string, string, string]>([
    ["a one-digit part", "1 0A", "hex text of 4 characters is not whole pairs"],
    ["a digit that is not hex", "41 ZZ 42", "not a hex pair at character 4"],
    ["a second digit that is not hex", "4G 42", "not a hex pair at character 1"],
    ["a character past ASCII whose low bits look like a digit", "4\u0130", "not a hex pair at character 1"],
    ["a separator that is not a space", "41-42", "no single space after the pair at character 1"],
    ["two spaces", "41  42 4", "not a hex pair at character 4"],
    ["a separator that is not a space inside", "41 42-43", "no single space after the pair at character 4"],
    ["a leading space", " 41", "hex text of 3 characters is not whole pairs"],
    ["a trailing space", "41 ", "hex text of 3 characters is not whole pairs"],
    ["a \"0x\" prefix", "0x41", "hex text of 4 characters is not whole pairs"],
  ])("refuses %s, saying why", (_, text, reason) => {
    expect(bytesOf(text)).toBe(reason);
  });
});

describe("bytesToHex", () => {
  const bytes = Uint8Array.of(0x00, 0x0a, 0x7f, 0x80, 0xff);

  it.each<[string, number, number | undefined, string]>([
    ["a whole chunk", 0, undefined, "00 0A 7F 80 FF"],
    ["a range inside it", 1, 4, "0A 7F 80"],
    ["a range of one byte", 4, 5, "FF"],
    ["an empty range", 2, 2, ""],
  ])("formats %s as upper-case pairs with single spaces", (_, from, to, text) => {
    expect(bytesToHex(bytes, from, to)).toBe(text);
  });

  it("formats a plain array of bytes and no bytes", () => {
    expect(bytesToHex([0x41, 0x54, 0x0d, 0x0a])).toBe("41 54 0D 0A");
    expect(bytesToHex([])).toBe("");
  });

  it.each([0, 1, 15, 16, 255])("is read back by decodeHex for byte %i and every other byte", (first) => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => (first + i) & 255);
    expect(bytesOf(bytesToHex(all))).toEqual([...all]);
    expect(hexByte(first)).toBe(bytesToHex([first]));
  });
});

describe("typed hex", () => {
  // The callers' own tables cover their separator and prefix rules; these are the cases they leave out.
  it("refuses a character past ASCII whose low bits look like a digit", () => {
    expect(hexPairsToBytes("41 4\u0130", /\s/g)).toBeNull();
    expect(isHexDigits("1\u0130")).toBe(false);
    expect(isHexDigits("0123456789abcdefABCDEF")).toBe(true);
  });

  it.each<[string, number | null]>([
    ["-0x1f", -0x1f],
    ["0x-1", null],
    [" 1", null],
  ])("reads the leading number of %j", (text, value) => {
    expect(leadingHexNumber(text)).toBe(value);
  });
});

describe("parseMacroHex", () => {
  it.each<[string, number[]]>([
    ["41 42 zz 43", [0x41, 0x42, 0x43]],
    ["03 0A FF", [3, 10, 255]],
    ["  0x1f\t0X20\n", [0x1f, 0x20]],
    ["100", [256]],
    ["-1 +2", [-1, 2]],
    ["4g 0x 0xzz x1", [4]],
    ["", []],
  ])("reads %j", (payload, expected) => {
    expect(parseMacroHex(payload)).toEqual(expected);
  });
});
