import { describe, expect, it } from "vitest";
import { parsePairList, parsePlotLine, parsePlotPair, type PlotConfig, type PlotPoint, type PlotRule } from "./plotParser";

const marked: PlotConfig = { mode: "sentinel", sentinel: ">", rules: [] };
const every: PlotConfig = { mode: "auto", sentinel: ">", rules: [] };

function rule(name: string, pattern: string, enabled = true): PlotRule {
  return { id: name, name, pattern, enabled };
}

function pairs(...entries: [string, number][]): PlotPoint[] {
  return entries.map(([label, value]) => ({ label, value }));
}

describe("parsePlotPair", () => {
  it.each<[string, PlotPoint | null]>([
    ["temp:23.4", { label: "temp", value: 23.4 }],
    ["°C:21", { label: "C", value: 21 }],
    ["  --rpm : 5 ", { label: "rpm", value: 5 }],
    ["a b:1", { label: "a b", value: 1 }],
    ["x:-.5e2", { label: "x", value: -50 }],
    ["x:+1.", { label: "x", value: 1 }],
    ["x:007", { label: "x", value: 7 }],
    ["x:1:2", null],
    ["température:3", null],
    ["42:7", null],
    ["x:0x10", null],
    ["x:0b101", null],
    ["x:0o17", null],
    ["x:1,5", null],
    ["x:NaN", null],
    ["x:inf", null],
    ["x:Infinity", null],
    ["x:1e999", null],
    ["x:", null],
    [":5", null],
    ["°:5", null],
    ["x5", null],
    ["", null],
  ])("%j", (token, expected) => {
    expect(parsePlotPair(token)).toEqual(expected);
  });

  it("keeps labels that name object members as ordinary labels", () => {
    expect(parsePlotPair("__proto__:1")).toEqual({ label: "__proto__", value: 1 });
    expect(parsePlotPair("constructor:2")).toEqual({ label: "constructor", value: 2 });
  });
});

describe("parsePairList", () => {
  it("appends the accepted tokens in order and skips the rest", () => {
    const points = pairs(["before", 0]);
    parsePairList("a:1,, junk b:2\tc:x  d:4", points);
    expect(points).toEqual(pairs(["before", 0], ["a", 1], ["b", 2], ["d", 4]));
  });
});

describe("parsePlotLine", () => {
  it.each<[string, PlotConfig, string, PlotPoint[] | null]>([
    ["marked line", marked, ">temp:23.4,rpm:1200", pairs(["temp", 23.4], ["rpm", 1200])],
    ["marked line with a refused token", marked, ">temp:23.4 junk rpm:1", pairs(["temp", 23.4], ["rpm", 1])],
    ["unmarked line", marked, "temp:23.4", null],
    ["indented marked line", marked, "  >a:1", pairs(["a", 1])],
    ["marker with a leading space", { ...marked, sentinel: " >" }, " >a:1", null],
    ["empty marker", { ...marked, sentinel: "" }, "a:1", null],
    ["longer marker", { ...marked, sentinel: "DATA" }, "DATA x:1", pairs(["x", 1])],
    ["marker is case-sensitive", { ...marked, sentinel: "DATA" }, "data x:1", null],
    ["coloured marked line", marked, "\x1b[32m>v:1\x1b[0m", pairs(["v", 1])],
    ["trailing white space after the pairs", marked, ">a:1 \t ", pairs(["a", 1])],
    ["marker longer than the trimmed line", { ...marked, sentinel: "> " }, "> ", null],
    ["marker ending in white space", { ...marked, sentinel: "> " }, "> a:1", pairs(["a", 1])],
    ["non-breaking spaces separate pairs", marked, ">a:1\u00a0b:2\u3000", pairs(["a", 1], ["b", 2])],
    ["blank line", every, "   ", null],
    ["every line", every, "temp:23.4, rpm:1200", pairs(["temp", 23.4], ["rpm", 1200])],
    ["words are not pairs", every, "Error at line:42", null],
    ["bracketed tag", every, "[INFO] t:1", pairs(["t", 1])],
    ["time prefix", every, "12:00:01.250 t:1", pairs(["t", 1])],
    ["time prefix with a comma", every, "12:00:01,5 t:1", pairs(["t", 1])],
    ["date prefix leaves the time", every, "2024-01-01 12:00:00 t:1", null],
    ["date prefix with slashes", every, "2024/1/31 t:2", pairs(["t", 2])],
    ["time alone", every, "12:34", null],
    ["tag alone", every, "[INFO]   ", null],
    ["time prefix takes two minute digits only", every, "12:345 t:1", null],
    ["no colon", every, "hello world", null],
    ["unknown mode reads every line", { ...every, mode: "other" }, "a:1", pairs(["a", 1])],
    ["marker in auto mode is not a prefix", every, ">a:1", pairs(["a", 1])],
    ["object member labels", every, "__proto__:1 constructor:2", pairs(["__proto__", 1], ["constructor", 2])],
  ])("%s", (_name, config, line, expected) => {
    expect(parsePlotLine(line, config)).toEqual(expected);
  });

  it.each<[string, string, string, PlotPoint[] | null]>([
    ["first group", "temp=(\\S+)", "temp=23.5C", pairs(["r", 23.5])],
    ["whole match without a group", "\\d+\\.\\d+", "v 3.25 V", pairs(["r", 3.25])],
    ["group that took no part", "x(\\d)?y", "xy 1", null],
    ["optional group falls back to the match", "(x)?7", "a7", pairs(["r", 7])],
    ["leading white space in the capture", "=(.*)$", "v= 12 units", pairs(["r", 12])],
    ["longest leading number", "=(\\S+)", "v=1.5.3", pairs(["r", 1.5])],
    ["exponent", "=(\\S+)", "v=-2e3x", pairs(["r", -2000])],
    ["exponent without digits", "=(\\S+)", "v=4e", pairs(["r", 4])],
    ["infinity word", "=(\\S+)", "v=Infinity", null],
    ["nan word", "=(\\S+)", "v=NaN", null],
    ["hexadecimal", "=(\\S+)", "v=0x1F", null],
    ["zero", "=(\\S+)", "v=0", pairs(["r", 0])],
    ["overflow", "=(\\S+)", "v=1e999", null],
    ["empty capture", "=(\\d*)", "v=x", null],
    ["case-sensitive", "TEMP=(\\d+)", "temp=4", null],
    ["does not compile", "temp=(\\d+", "temp=4", null],
  ])("rule: %s", (_name, pattern, line, expected) => {
    expect(parsePlotLine(line, { ...every, rules: [rule("r", pattern)] })).toEqual(expected);
  });

  it("puts rule values first and applies rules to unmarked lines", () => {
    const config: PlotConfig = { ...marked, rules: [rule("t", "t=(\\d+)"), rule("off", "(\\d+)", false), rule("e", "")] };
    expect(parsePlotLine(">a:1 t=5", config)).toEqual(pairs(["t", 5], ["a", 1]));
    expect(parsePlotLine("t=6", config)).toEqual(pairs(["t", 6]));
  });

  it("keeps rule values when one token refuses the pairs of an unmarked line", () => {
    const config: PlotConfig = { ...every, rules: [rule("n", "n=(\\d+)")] };
    expect(parsePlotLine("a:1 n=3", config)).toEqual(pairs(["n", 3]));
  });

  it("skips a bad rule on every line without disturbing the others", () => {
    const config: PlotConfig = { ...every, rules: [rule("bad", "("), rule("ok", "v(\\d)")] };
    expect(parsePlotLine("v1", config)).toEqual(pairs(["ok", 1]));
    expect(parsePlotLine("v2", config)).toEqual(pairs(["ok", 2]));
  });
});
