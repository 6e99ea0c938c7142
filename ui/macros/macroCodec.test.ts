import { describe, expect, it } from "vitest";
import { macroSendData } from "./macroCodec";

describe("payloads", () => {
  it("sends hex macros as numbers and every other mode as decoded text", () => {
    expect(macroSendData({ mode: "hex", payload: "01 02" })).toEqual({ kind: "bytes", bytes: [1, 2] });
    expect(macroSendData({ mode: "ascii", payload: "a\\n" })).toEqual({ kind: "text", data: "a\n" });
  });
});
