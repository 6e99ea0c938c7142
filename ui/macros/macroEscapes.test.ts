import { describe, expect, it } from "vitest";
import { decodeMacroEscapes } from "./macroEscapes";

describe("escapes", () => {
  it.each([
    ["reset\\r\\n", "reset\r\n"],
    ["a\\rb", "a\rb"],
    ["a\\nb\\tc", "a\nb\tc"],
    ["back\\\\slash", "back\\slash"],
    ["\\\\n", "\\\n"],
    ["\\x41 stays", "\\x41 stays"],
    ["no escapes", "no escapes"],
  ])("decodes %j", (payload, expected) => {
    expect(decodeMacroEscapes(payload)).toBe(expected);
  });
});
