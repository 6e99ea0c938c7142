import { describe, expect, it } from "vitest";
import type { Macro } from "../bindings/records";
import {
  buildMacro,
  decodeMacroEscapes,
  duplicateMacro,
  firedTriggers,
  groupMacros,
  groupNames,
  groupSuggestions,
  macroForm,
  macroRunMode,
  macroSendData,
  moveMacro,
  newMacroId,
  scheduleDelay,
  scheduleDone,
  scheduleSummary,
  triggerMatches,
  triggerParts,
  triggerSummary,
  withoutGroup,
  type MacroForm,
} from "./macroCodec";

function macro(id: string, change: Partial<Macro> = {}): Macro {
  return { id, label: id, payload: "", mode: "text", ...change };
}

describe("payloads", () => {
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

  it("sends hex macros as numbers and every other mode as decoded text", () => {
    expect(macroSendData({ mode: "hex", payload: "01 02" })).toEqual({ kind: "bytes", bytes: [1, 2] });
    expect(macroSendData({ mode: "ascii", payload: "a\\n" })).toEqual({ kind: "text", data: "a\n" });
  });
});

describe("triggers", () => {
  it("splits a chunk at LF and CR LF and removes ANSI sequences", () => {
    expect(triggerParts("OK\r\n\x1b[31mERROR 5\x1b[0m\nrest")).toEqual(["OK", "ERROR 5", "rest"]);
  });

  it.each<[string, Partial<Macro>, string, boolean]>([
    ["literal", { triggerPattern: "error" }, "OK\r\nERROR 5\r\n", true],
    ["literal with regex characters", { triggerPattern: "a.b(1)" }, "xa.b(1)", true],
    ["literal is not a regex", { triggerPattern: "a.b" }, "axb", false],
    ["regex", { triggerPattern: "ERR|FAULT", triggerIsRegex: true }, "fault here", true],
    ["anchored regex per line", { triggerPattern: "^ready$", triggerIsRegex: true }, "boot\nready\n", true],
    ["word split over chunks", { triggerPattern: "ERROR" }, "ERR", false],
    ["coloured text", { triggerPattern: "login:" }, "\x1b[1mlogin:\x1b[0m", true],
    ["invalid regex", { triggerPattern: "(", triggerIsRegex: true }, "(", false],
    ["empty pattern", { triggerPattern: "" }, "anything", false],
  ])("%s", (_name, change, data, fires) => {
    expect(triggerMatches(macro("m", change), triggerParts(data))).toBe(fires);
  });

  it("fires the armed triggered macros in list order", () => {
    const list = [
      macro("a", { runMode: "triggered", triggerPattern: "ok" }),
      macro("b", { runMode: "triggered", triggerPattern: "ok" }),
      macro("c", { runMode: "scheduled", triggerPattern: "ok" }),
      macro("d", { runMode: "triggered", triggerPattern: "o" }),
    ];
    expect(firedTriggers(list, new Set(["d", "a", "c"]), "OK").map((m) => m.id)).toEqual(["a", "d"]);
    expect(firedTriggers(list, new Set(), "OK")).toEqual([]);
  });
});

describe("schedules", () => {
  it.each<[number | undefined, number]>([
    [undefined, 1000],
    [50, 50],
    [2 ** 31 - 1, 2 ** 31 - 1],
    [2 ** 31, 2 ** 31 - 1],
    [2 ** 40, 2 ** 31 - 1],
  ])("interval %s waits %i ms", (intervalMs, delay) => {
    expect(scheduleDelay({ intervalMs })).toBe(delay);
  });

  it.each<[number | undefined, number, boolean]>([
    [3, 2, false],
    [3, 3, true],
    [0, 1_000_000, false],
    [undefined, 5, false],
  ])("count %s after %i sends: done %s", (repeatCount, sent, done) => {
    expect(scheduleDone({ repeatCount }, sent)).toBe(done);
  });
});

describe("groups and order", () => {
  const list = [
    macro("a"),
    macro("b", { group: "ESP32" }),
    macro("c", { group: null }),
    macro("d", { group: "__proto__" }),
    macro("e", { group: "ESP32" }),
  ];

  it("buckets macros by group in order of first appearance, ungrouped where its first macro stands", () => {
    expect(groupMacros(list).map((b) => [b.group, b.entries.map((e) => `${e.macro.id}@${e.index}`)])).toEqual([
      [null, ["a@0", "c@2"]],
      ["ESP32", ["b@1", "e@4"]],
      ["__proto__", ["d@3"]],
    ]);
    expect(groupNames(list)).toEqual(["ESP32", "__proto__"]);
  });

  it.each<[string, string[]]>([
    ["", ["ESP32", "Esp-Tools"]],
    ["  ", ["ESP32", "Esp-Tools"]],
    ["esp", ["ESP32", "Esp-Tools"]],
    ["ESP32", []],
    ["esp32", ["ESP32"]],
    ["tools", ["Esp-Tools"]],
  ])("suggests for %j", (typed, expected) => {
    expect(groupSuggestions(["ESP32", "Esp-Tools"], typed)).toEqual(expected);
  });

  it("moves a macro to another position of the whole list", () => {
    expect(moveMacro(list, 4, 0).map((m) => m.id)).toEqual(["e", "a", "b", "c", "d"]);
    expect(moveMacro(list, 0, 2).map((m) => m.id)).toEqual(["b", "c", "a", "d", "e"]);
    expect(moveMacro(list, 1, 9).map((m) => m.id)).toEqual(["a", "b", "c", "d", "e"]);
  });

  it("removes a group and duplicates with a new id and label", () => {
    expect("group" in withoutGroup(list[1])).toBe(false);
    expect(duplicateMacro(list[1], "m_new")).toEqual({ ...list[1], id: "m_new", label: "b (copy)" });
  });
});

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

  it("makes new ids with the macro prefix", () => {
    expect(newMacroId()).toMatch(/^m_[0-9a-z]{1,8}$/);
  });
});

describe("row texts", () => {
  it.each<[Partial<Macro>, string]>([
    [{ triggerPattern: "login:" }, '"login:"'],
    [{ triggerPattern: "ERR|FAULT", triggerIsRegex: true }, "/ERR|FAULT/"],
    [{ triggerPattern: "abcdefghijklmnopqrstuvwxyz" }, '"abcdefghijklmnopqrst…"'],
  ])("trigger %j", (change, text) => {
    expect(triggerSummary(macro("m", change))).toBe(text);
  });

  it.each<[Partial<Macro>, string]>([
    [{}, "every 1000 ms · forever"],
    [{ intervalMs: 250, repeatCount: 3 }, "every 250 ms · 3×"],
  ])("schedule %j", (change, text) => {
    expect(scheduleSummary(macro("m", change))).toBe(text);
  });

  it("reads any other run mode as a button", () => {
    expect(macroRunMode({ runMode: "weird" })).toBe("manual");
    expect(macroRunMode({})).toBe("manual");
  });
});
