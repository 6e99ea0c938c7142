import { describe, expect, it } from "vitest";
import {
  addRule,
  compileRuleMatchers,
  firstMatchingRule,
  freeColour,
  newRuleId,
  parseHighlightRules,
  removeRule,
  updateRule,
  type HighlightRule,
} from "./highlightRules";
import { stripAnsi } from "./stripAnsi";

const rule = (id: string, pattern: string, color: string, extra: Partial<HighlightRule> = {}): HighlightRule => ({
  id,
  pattern,
  isRegex: false,
  color,
  enabled: true,
  ...extra,
});

const tintOf = (rules: HighlightRule[], text: string) => firstMatchingRule(compileRuleMatchers(rules), stripAnsi(text))?.rule.id ?? null;

describe("highlight matching", () => {
  it.each<[string, HighlightRule[], string, string | null]>([
    ["first of two matching rules wins", [rule("a", "err", "red"), rule("b", "error", "blue")], "ERROR 5", "a"],
    ["a disabled first rule lets the second show", [rule("a", "err", "red", { enabled: false }), rule("b", "error", "blue")], "error", "b"],
    ["an empty pattern matches nothing", [rule("a", "", "red")], "anything", null],
    ["plain a.b is literal", [rule("a", "a.b", "red")], "axb", null],
    ["regex a.b matches any middle", [rule("a", "a.b", "red", { isRegex: true })], "axb", "a"],
    ["case-insensitive", [rule("a", "WARN", "amber")], "warn: low", "a"],
    ["matches after strip_ansi", [rule("a", "ERR ok", "red")], "\x1b[31mERR \x1b[0mok", "a"],
    ["a pattern that does not compile is skipped silently", [rule("a", "(", "red", { isRegex: true }), rule("b", "x", "green")], "x(", "b"],
    ["no rule matches", [rule("a", "zzz", "red")], "abc", null],
  ])("%s", (_name, rules, text, expected) => {
    expect(tintOf(rules, text)).toBe(expected);
  });

  it("tints every matching line, however many are tested in a row", () => {
    const matchers = compileRuleMatchers([rule("a", "ok", "green", { isRegex: true })]);
    expect(["ok", "ok", "ok"].map((t) => firstMatchingRule(matchers, t)?.rule.id)).toEqual(["a", "a", "a"]);
  });

  it("falls back to red for an unknown colour", () => {
    expect(compileRuleMatchers([rule("a", "x", "pink")])[0].colour.id).toBe("red");
  });
});

describe("rule list editing", () => {
  it("gives the first four added rules red, amber, green and blue, and reuses a freed colour", () => {
    let rules: HighlightRule[] = [];
    for (const id of ["1", "2", "3", "4"]) rules = addRule(rules, id);
    expect(rules.map((r) => r.color)).toEqual(["red", "amber", "green", "blue"]);
    rules = addRule(removeRule(rules, "2"), "5");
    expect(rules.map((r) => [r.id, r.color])).toEqual([["1", "red"], ["3", "green"], ["4", "blue"], ["5", "amber"]]);
  });

  it("gives a seventh rule red when all six colours are in use", () => {
    let rules: HighlightRule[] = [];
    for (let i = 0; i < 6; i++) rules = addRule(rules, String(i));
    expect(freeColour(rules)).toBe("red");
    expect(addRule(rules, "7").at(-1)).toMatchObject({ color: "red", pattern: "", isRegex: false, enabled: true });
  });

  it("replaces only the edited rule and keeps the order", () => {
    const rules = [rule("a", "x", "red"), rule("b", "y", "blue")];
    expect(updateRule(rules, "b", { pattern: "z", isRegex: true })).toEqual([rule("a", "x", "red"), rule("b", "z", "blue", { isRegex: true })]);
  });

  it("makes ids of base-36 characters, at most 7", () => {
    for (let i = 0; i < 50; i++) expect(newRuleId()).toMatch(/^[0-9a-z]{1,7}$/);
  });
});

describe("parseHighlightRules", () => {
  it.each<[string, string | null, number]>([
    ["missing key", null, 0],
    ["not JSON", "{oops", 0],
    ["not a list", '{"a":1}', 0],
    ["a stored list", JSON.stringify([rule("a", "x", "red"), rule("b", "y", "cyan")]), 2],
    ["entries of another shape dropped", JSON.stringify([rule("a", "x", "red"), { id: 3 }, null]), 1],
  ])("%s", (_name, stored, count) => {
    expect(parseHighlightRules(stored)).toHaveLength(count);
  });
});
