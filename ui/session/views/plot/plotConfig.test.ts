import { describe, expect, it } from "vitest";
import type { ExtractRule } from "../../variables/extractRules";
import { parsePlotConfig, plotRulesFrom } from "./plotConfig";

describe("parsePlotConfig", () => {
  it.each<[string, string | null, { mode: string; sentinel: string }]>([
    ["missing", null, { mode: "sentinel", sentinel: ">" }],
    ["not JSON", "{", { mode: "sentinel", sentinel: ">" }],
    ["JSON null", "null", { mode: "sentinel", sentinel: ">" }],
    ["stored keys over the defaults", '{"mode":"auto"}', { mode: "auto", sentinel: ">" }],
    ["stored rules dropped", '{"sentinel":"#","rules":[{"id":"x"}]}', { mode: "sentinel", sentinel: "#" }],
    ["empty marker kept", '{"sentinel":""}', { mode: "sentinel", sentinel: "" }],
    ["marker of another type", '{"sentinel":5}', { mode: "sentinel", sentinel: ">" }],
  ])("%s", (_name, stored, expected) => {
    expect(parsePlotConfig(stored)).toEqual(expected);
  });
});

it("plots only enabled rules with a pattern and the plot flag, named by name or pattern", () => {
  const base = { unit: "C", enabled: true };
  const rules: ExtractRule[] = [
    { ...base, id: "a", name: "temp", pattern: "t=(\\d+)", plot: true },
    { ...base, id: "b", name: "", pattern: "v=(\\d+)", plot: true },
    { ...base, id: "c", name: "off", pattern: "x", plot: true, enabled: false },
    { ...base, id: "d", name: "empty", pattern: "", plot: true },
    { ...base, id: "e", name: "unplotted", pattern: "y" },
  ];
  expect(plotRulesFrom(rules)).toEqual([
    { id: "a", name: "temp", pattern: "t=(\\d+)", enabled: true },
    { id: "b", name: "v=(\\d+)", pattern: "v=(\\d+)", enabled: true },
  ]);
});
