import { describe, expect, it } from "vitest";
import { macroSendData, parseMacroHex } from "./macroCodec";

describe("payloads", () => {
  it.each<[string, number[]]>([
    ["41 42 zz 43", [0x41, 0x42, 0x43]],
    ["03 0A FF", [3, 10, 255]],
    ["  0x1f\t0X20\n", [0x1f, 0x20]],
    ["100", [256]],
    ["-1 +2", [-1, 2]],
    ["4g 0x 0xzz x1", [4]],
    ["", []],
  ])("reads hex %j", (payload, expected) => {
    expect(parseMacroHex(payload)).toEqual(expected);
  });

  it("sends hex macros as numbers and every other mode as decoded text", () => {
    expect(macroSendData({ mode: "hex", payload: "01 02" })).toEqual({ kind: "bytes", bytes: [1, 2] });
    expect(macroSendData({ mode: "ascii", payload: "a\\n" })).toEqual({ kind: "text", data: "a\n" });
  });
});
