import { describe, expect, it } from "vitest";
import { decodeBase64, decodeBase64Portable } from "./base64";

const allBytes = Array.from({ length: 256 }, (_, b) => b);
// Node's own encoder, independent of the decoders under test.
const encode = (bytes: number[]) => Buffer.from(bytes).toString("base64");

// The engine's decoder where the engine has one (the browsers), and ours (taken where it has none).
const decoders = [
  ["decodeBase64", decodeBase64],
  ["decodeBase64Portable", decodeBase64Portable],
] as const;

describe.each(decoders)("%s", (_, decode) => {
  it.each<[string, string, number[]]>([
    ["no bytes", "", []],
    ["one byte", "Zg==", [0x66]],
    ["two bytes", "Zm8=", [0x66, 0x6f]],
    ["three bytes", "Zm9v", [0x66, 0x6f, 0x6f]],
    ["four bytes", "Zm9vYg==", [0x66, 0x6f, 0x6f, 0x62]],
    ["the highest values", "//8=", [0xff, 0xff]],
    ["the characters + and /", "++++", [0xfb, 0xef, 0xbe]],
    ["a zero byte", "AA==", [0x00]],
  ])("reads %s", (_, text, bytes) => {
    expect([...(decode(text) ?? [])]).toEqual(bytes);
    expect(decode(text)).toBeInstanceOf(Uint8Array);
  });

  it.each([0, 1, 2])("gives back every byte value, %i bytes short of a whole last group", (trim) => {
    for (let skip = 0; skip < 3; skip++) {
      const bytes = allBytes.slice(skip, allBytes.length - trim);
      expect([...(decode(encode(bytes)) ?? [])]).toEqual(bytes);
    }
  });

  it.each<[string, string]>([
    ["a lone character", "Z"],
    ["a character outside the alphabet", "Zm9v!A=="],
    ["a character past ASCII", "Zm9\u0176"],
    ["text after the padding", "Zg==Zg=="],
  ])("refuses %s", (_, text) => {
    expect(decode(text)).toBeNull();
  });
});
