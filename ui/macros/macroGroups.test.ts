import { describe, expect, it } from "vitest";
import { duplicateMacro, groupMacros, groupNames, groupSuggestions, moveMacro, withoutGroup } from "./macroGroups";
import { macro } from "./macroTestKit";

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
