import { describe, expect, it } from "vitest";
import { macroRunMode, newMacroId } from "./macroModes";

describe("modes and ids", () => {
  it("reads any other run mode as a button", () => {
    expect(macroRunMode({ runMode: "weird" })).toBe("manual");
    expect(macroRunMode({})).toBe("manual");
  });

  it("makes new ids with the macro prefix", () => {
    expect(newMacroId()).toMatch(/^m_[0-9a-z]{1,8}$/);
  });
});
