import { describe, expect, it } from "vitest";
import { compileUserPattern, escapeRegex, markMatches } from "./userPattern";

describe("compileUserPattern", () => {
  it.each<[string, string, boolean, string[], string[]]>([
    ["plain a.b is literal", "a.b", false, ["xa.by", "A.B"], ["axb"]],
    ["regex a.b matches any middle", "a.b", true, ["a.b", "axb", "AXB"], ["ab"]],
    ["plain text with every special character", "(x)[1]{2}^$|*+?\\", false, ["see (x)[1]{2}^$|*+?\\ here"], ["x1"]],
    ["regex anchors", "^boot", true, ["Boot ok"], ["reboot"]],
    ["regex classes", "\\d{3}ms", true, ["took 120ms"], ["took 12ms"]],
  ])("%s", (_name, pattern, isRegex, matching, failing) => {
    const matcher = compileUserPattern(pattern, isRegex);
    expect(matcher).not.toBeNull();
    for (const text of matching) expect(matcher?.test(text), `should match ${text}`).toBe(true);
    for (const text of failing) expect(matcher?.test(text), `should not match ${text}`).toBe(false);
  });

  it("gives null for a regex that does not compile, but not for the same text as plain", () => {
    expect(compileUserPattern("(", true)).toBeNull();
    expect(compileUserPattern("[a-", true)).toBeNull();
    expect(compileUserPattern("(", false)?.test("f(x)")).toBe(true);
  });

  it("never makes a global matcher, so repeated tests give the same answer", () => {
    const matcher = compileUserPattern("ok", false);
    expect(matcher?.flags).not.toContain("g");
    expect([matcher?.test("ok"), matcher?.test("ok"), matcher?.test("ok")]).toEqual([true, true, true]);
  });

  it("escapes exactly the listed characters", () => {
    expect(escapeRegex("a-b/c.d")).toBe("a-b/c\\.d");
  });
});

describe("markMatches", () => {
  const marks = (text: string, pattern: string, isRegex = true) =>
    markMatches(text, compileUserPattern(pattern, isRegex)).map((p) => (p.marked ? `[${p.text}]` : p.text)).join("");

  it.each<[string, string, string, boolean, string]>([
    ["no match leaves the text", "hello", "zz", false, "hello"],
    ["case-insensitive, every match", "Err err ERR", "err", false, "[Err] [err] [ERR]"],
    ["groups do not repeat characters", "abcabd", "(a)b", true, "[ab]c[ab]d"],
    ["empty matches mark nothing and end", "abc", "x*", true, "abc"],
    ["empty alternatives step on to real matches", "xaxa", "a|", true, "x[a]x[a]"],
    ["anchor marks only the start", "aaa", "^a", true, "[a]aa"],
    ["lookahead-only pattern marks nothing", "abc", "(?=b)", true, "abc"],
    ["whole text", "ping", "ping", false, "[ping]"],
    ["adjacent matches", "aaaa", "aa", false, "[aa][aa]"],
  ])("%s", (_name, text, pattern, isRegex, expected) => {
    expect(marks(text, pattern, isRegex)).toBe(expected);
  });

  it("keeps the text unmarked without a matcher", () => {
    expect(markMatches("abc", null)).toEqual([{ text: "abc", marked: false }]);
  });

  it("returns one empty piece for an empty text", () => {
    expect(markMatches("", compileUserPattern("a", false))).toEqual([{ text: "", marked: false }]);
  });
});
