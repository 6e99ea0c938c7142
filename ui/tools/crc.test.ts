import { describe, expect, it } from "vitest";
import {
  CRC_MENU_LABELS,
  CRC_PRESETS,
  DEFAULT_CUSTOM_FIELDS,
  DEFAULT_PRESET_INDEX,
  checkValue,
  computeCrc,
  crcBytes,
  crcHex,
  parseCrcInput,
  parseCustomParams,
  reflectBits,
  type CrcInput,
  type CustomCrcFields,
} from "./crc";

const ascii = (text: string) => new TextEncoder().encode(text);

describe("presets", () => {
  it.each(CRC_PRESETS.map((p) => [p.label, p] as const))("%s gives its check value over 123456789", (_label, preset) => {
    expect(crcHex(computeCrc(ascii("123456789"), preset), preset.width)).toBe(crcHex(preset.check, preset.width));
  });

  it("offers the presets then Custom, with CRC-16/Modbus first chosen", () => {
    expect(CRC_MENU_LABELS).toHaveLength(14);
    expect(CRC_MENU_LABELS[13]).toBe("Custom");
    expect(CRC_MENU_LABELS[DEFAULT_PRESET_INDEX]).toBe("CRC-16/Modbus");
  });

  it("keeps 32-bit results unsigned", () => {
    const crc32 = CRC_PRESETS.find((p) => p.label === "CRC-32")!;
    expect(computeCrc(ascii("123456789"), crc32)).toBe(3421780262);
    expect(computeCrc(new Uint8Array(), crc32)).toBe(0);
  });
});

function custom(change: Partial<CustomCrcFields>): CustomCrcFields {
  return { ...DEFAULT_CUSTOM_FIELDS, ...change };
}

describe("custom parameters", () => {
  it.each<[string, Partial<CustomCrcFields>, string]>([
    ["the default fields", {}, "0x29B1"],
    ["CRC-7/MMC", { width: "7", poly: "0x09", init: "0", xorOut: "0" }, "0x75"],
    ["CRC-3/GSM", { width: "3", poly: "0x3", init: "0", xorOut: "0x7" }, "0x4"],
    ["CRC-5/USB", { width: "5", poly: "0x05", init: "0x1F", xorOut: "0x1F", refIn: true, refOut: true }, "0x19"],
    ["init is not reflected", { init: "0xB2AA", xorOut: "0", refIn: true, refOut: true }, "0xDB52"],
    ["leading zeros beyond the width", { width: "8", poly: "0x0007", init: "0x00", xorOut: "000000000" }, "0xF4"],
    ["width read from its leading digits", { width: "16abc" }, "0x29B1"],
    ["upper-case prefix and spaces after it", { poly: "0X 1021 " }, "0x29B1"],
    ["CRC-32 typed in", { width: "32", poly: "04C11DB7", init: "FFFFFFFF", xorOut: "FFFFFFFF", refIn: true, refOut: true }, "0xCBF43926"],
    ["refIn without refOut", { width: "16", poly: "8005", init: "0", xorOut: "0", refIn: true }, "0xBCDD"],
  ])("%s", (_name, change, expected) => {
    const parsed = parseCustomParams(custom(change));
    if (!parsed.ok) throw new Error(parsed.reason);
    expect(crcHex(checkValue(parsed.params), parsed.params.width)).toBe(expected);
  });

  // A refusal names its field; a value wider than the width is refused, never cut down to fit.
  it.each<[string, Partial<CustomCrcFields>, string, string]>([
    ["width 0", { width: "0" }, "width", "Width must be 1 to 32 bits"],
    ["width 33", { width: "33" }, "width", "Width must be 1 to 32 bits"],
    ["width abc", { width: "abc" }, "width", "Width must be 1 to 32 bits"],
    ["negative width", { width: "-8" }, "width", "Width must be 1 to 32 bits"],
    ["white space before 0x", { poly: " 0x1021" }, "poly", "Poly is not a hexadecimal number"],
    ["empty init", { init: "" }, "init", "Init is not a hexadecimal number"],
    ["bare prefix", { xorOut: "0x" }, "xorOut", "XorOut is not a hexadecimal number"],
    ["not hexadecimal", { poly: "0x10G1" }, "poly", "Poly is not a hexadecimal number"],
    ["a 9-bit polynomial at width 8", { width: "8", poly: "0x1FF", init: "0", xorOut: "0" }, "poly", "Poly is wider than 8 bits"],
    ["the top term written out", { width: "8", poly: "0x107", init: "0", xorOut: "0" }, "poly", "Poly is wider than 8 bits"],
    ["a 16-bit init left at width 8", { width: "8", poly: "0x07", xorOut: "0" }, "init", "Init is wider than 8 bits"],
    ["xorOut one bit too wide", { width: "3", poly: "0x3", init: "0", xorOut: "0x8" }, "xorOut", "XorOut is wider than 3 bits"],
    ["more than 32 bits", { width: "32", poly: "0x104C11DB7" }, "poly", "Poly is wider than 32 bits"],
  ])("%s is refused", (_name, change, field, reason) => {
    expect(parseCustomParams(custom(change))).toEqual({ ok: false, field, reason });
  });
});

describe("formatting", () => {
  it.each<[number, number, string, string]>([
    [0x4b37, 16, "0x4B37", "4B 37"],
    [0xabc, 12, "0xABC", "0A BC"],
    [0x7, 4, "0x7", "07"],
    [0x4, 3, "0x4", "04"],
    [0xcbf43926, 32, "0xCBF43926", "CB F4 39 26"],
    [0x1, 16, "0x0001", "00 01"],
  ])("%i of width %i", (value, width, hex, bytes) => {
    expect(crcHex(value, width)).toBe(hex);
    expect(crcBytes(value, width)).toBe(bytes);
  });

  it("reflects only the low bits of the width", () => {
    expect(reflectBits(0b0001, 4)).toBe(0b1000);
    expect(reflectBits(0x1f1, 4)).toBe(0b1000);
    expect(reflectBits(1, 32)).toBe(0x80000000);
  });
});

describe("parseCrcInput", () => {
  const bytes = (...values: number[]): CrcInput => ({ kind: "bytes", bytes: new Uint8Array(values) });
  it.each<[string, string, "text" | "hex", CrcInput]>([
    ["text as UTF-8", "é", "text", bytes(0xc3, 0xa9)],
    ["text not trimmed", " A ", "text", bytes(0x20, 0x41, 0x20)],
    ["blank text", "  \n", "text", { kind: "empty" }],
    ["hex with spaces and commas", "41 42,43", "hex", bytes(0x41, 0x42, 0x43)],
    ["hex lower case", "0a0b", "hex", bytes(0x0a, 0x0b)],
    ["odd digit count", "414", "hex", { kind: "invalidHex" }],
    ["not a digit", "4G", "hex", { kind: "invalidHex" }],
    ["only separators", ",,", "hex", { kind: "empty" }],
  ])("%s", (_name, text, mode, expected) => {
    const parsed = parseCrcInput(text, mode);
    // TextEncoder's arrays come from another realm under the test DOM: compare the values.
    const plain = (input: CrcInput) => (input.kind === "bytes" ? { kind: input.kind, bytes: Array.from(input.bytes) } : input);
    expect(plain(parsed)).toEqual(plain(expected));
  });
});
