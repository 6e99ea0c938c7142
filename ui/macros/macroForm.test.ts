import { describe, expect, it } from "vitest";
import { buildMacro, macroForm, type MacroForm } from "./macroForm";
import { macro } from "./macroTestKit";

describe("buildMacro", () => {
  const form = (change: Partial<MacroForm>): MacroForm => ({ ...macroForm(null), label: "Reset", ...change });
  const build = (change: Partial<MacroForm>, id: string | null = null) => buildMacro(form(change), id, () => "m_test0001");

  it("cannot save a label of spaces and trims the label and group", () => {
    expect(build({ label: "   " })).toBeNull();
    expect(build({ label: "  Reset  ", group: " ESP32 ", payload: " reset\\r\\n " })).toEqual({
      id: "m_test0001",
      label: "Reset",
      payload: " reset\\r\\n ",
      mode: "text",
      group: "ESP32",
    });
  });

  it.each<[string, string, number]>([
    ["0", "0", 1000],
    ["empty", "", 1000],
    ["1e3", "1e3", 1],
    ["2.5", "2.5", 2],
    ["10", "10", 10],
    ["-5", "-5", -5],
  ])("interval %s saves %i", (_name, intervalText, intervalMs) => {
    expect(build({ runMode: "scheduled", intervalText })?.intervalMs).toBe(intervalMs);
  });

  it.each<[string, number]>([
    ["", 0],
    ["3", 3],
    ["-1", -1],
    ["x", 0],
  ])("repeat count %j saves %i", (repeatText, repeatCount) => {
    expect(build({ runMode: "scheduled", repeatText })?.repeatCount).toBe(repeatCount);
  });

  it("keeps only the fields of the chosen run mode", () => {
    const typed = { triggerPattern: "ERROR", triggerIsRegex: true, intervalText: "500", repeatText: "2", color: 3 };
    expect(build({ ...typed, runMode: "manual" })).toEqual({ id: "m_test0001", label: "Reset", payload: "", mode: "text", color: 3 });
    expect(build({ ...typed, runMode: "triggered", mode: "hex" })).toEqual({
      id: "m_test0001",
      label: "Reset",
      payload: "",
      mode: "hex",
      color: 3,
      runMode: "triggered",
      triggerPattern: "ERROR",
      triggerIsRegex: true,
    });
    expect(build({ ...typed, runMode: "scheduled" })).toMatchObject({ runMode: "scheduled", intervalMs: 500, repeatCount: 2 });
    expect(build({ ...typed, runMode: "scheduled" })).not.toHaveProperty("triggerPattern");
  });

  it("leaves out an unticked regex box and an empty pattern", () => {
    const saved = build({ runMode: "triggered", triggerPattern: "", triggerIsRegex: false });
    expect(saved).not.toHaveProperty("triggerIsRegex");
    expect(saved).not.toHaveProperty("triggerPattern");
  });

  it("keeps the id of an edited macro and turns a schedule into a button", () => {
    const edited = macro("m_keep1234", { runMode: "scheduled", intervalMs: 200, repeatCount: 4, color: 12, group: "G" });
    const saved = buildMacro({ ...macroForm(edited), runMode: "manual" }, edited.id);
    expect(saved).toEqual({ id: "m_keep1234", label: "m_keep1234", payload: "", mode: "text", color: 12, group: "G" });
  });
});
