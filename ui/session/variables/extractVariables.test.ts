import { describe, expect, it } from "vitest";
import type { Direction, SessionLine } from "../store/sessionTypes";
import type { ExtractRule } from "./extractRules";
import { createVariableTracker, extractVariables, trackVariables, type LiveVariable } from "./extractVariables";

function rule(pattern: string, change: Partial<ExtractRule> = {}): ExtractRule {
  return { id: pattern, name: "", pattern, unit: "", enabled: true, ...change };
}

function linesOf(...texts: (string | [string, Direction])[]): SessionLine[] {
  return texts.map((t, i) => {
    const [data, direction] = typeof t === "string" ? [t, "rx" as const] : t;
    return { ts: 1000 + i, data, lineIndex: i, direction };
  });
}

describe("extractVariables", () => {
  it.each<[string, string, (string | [string, Direction])[], string | null]>([
    ["first group", "temp=(\\d+)", ["temp=42 C"], "42"],
    ["whole match without a group", "temp=\\d+", ["temp=42 C"], "temp=42"],
    ["group that took no part", "(x)?y", ["y"], "y"],
    ["case does not matter", "TEMP=(\\d+)", ["temp=42"], "42"],
    ["newest line wins", "t=(\\d+)", ["t=1", "t=2", "other"], "2"],
    ["a newer sent line counts", "temp=(\\d+)", ["temp=42", ["temp=5", "tx"]], "5"],
    ["coloured text", "v=(\\d+)", ["\x1b[31mv=\x1b[0m9"], "9"],
    ["no match", "v=(\\d+)", ["nothing"], null],
    ["pattern that does not compile", "v=(\\d+", ["v=(1"], null],
    ["empty pattern", "", ["anything"], null],
  ])("%s", (_name, pattern, texts, value) => {
    const found = extractVariables(linesOf(...texts), [rule(pattern)]);
    expect(found.map((v) => v.value)).toEqual(value === null ? [] : [value]);
  });

  it("names the value after the rule, else its pattern, and keeps the line it came from", () => {
    const lines = linesOf("a=1", "b=2");
    const found = extractVariables(lines, [rule("a=(\\d)", { name: "alpha", unit: "V" }), rule("b=(\\d)")]);
    expect(found).toEqual<LiveVariable[]>([
      { ruleId: "a=(\\d)", name: "alpha", value: "1", unit: "V", ts: 1000, lineIndex: 0 },
      { ruleId: "b=(\\d)", name: "b=(\\d)", value: "2", unit: "", ts: 1001, lineIndex: 1 },
    ]);
  });

  it("skips disabled rules, also those marked for the plot", () => {
    expect(extractVariables(linesOf("t=1"), [rule("t=(\\d)", { enabled: false, plot: true })])).toEqual([]);
  });
});

describe("trackVariables", () => {
  // A buffer as the store keeps it: rising line numbers, oldest lines dropped past a cap.
  function random(seed: number): () => number {
    let state = seed;
    return () => {
      state = (state * 1_103_515_245 + 12_345) % 2_147_483_648;
      return state / 2_147_483_648;
    };
  }

  const texts = ["t=1", "T=22", "\x1b[32mt=3\x1b[0m", "v=4 t=5", "nothing", "v=x", "", "u=7"];
  const ruleSets: ExtractRule[][] = [
    [rule("t=(\\d+)"), rule("v=(\\w)", { unit: "V" }), rule("rare=(\\d)")],
    [rule("u=(\\d)"), rule("(", { name: "bad" }), rule("t=\\d")],
  ];

  it.each([1, 2, 3])("matches a full pass after every update (seed %i)", (seed) => {
    const next = random(seed);
    const cap = 60;
    const session = { lines: [] as SessionLine[], nextLineIndex: 0 };
    const tracker = createVariableTracker();
    let rules = ruleSets[0];
    for (let step = 0; step < 400; step++) {
      const roll = next();
      if (roll < 0.03) {
        session.lines = [];
        session.nextLineIndex = 0;
      } else if (roll < 0.06) {
        rules = ruleSets[Math.floor(next() * ruleSets.length)].slice();
      }
      const count = Math.floor(next() * (roll > 0.9 ? 80 : 6));
      for (let i = 0; i < count; i++) {
        // A rare line whose value leaves the front of the buffer before another one comes.
        const data = next() < 0.01 ? "rare=9" : texts[Math.floor(next() * texts.length)];
        session.lines.push({ ts: step, data, lineIndex: session.nextLineIndex++, direction: next() < 0.2 ? "tx" : "rx" });
      }
      if (session.lines.length > cap) session.lines.splice(0, session.lines.length - cap);
      // The pane may run after several store updates at once.
      if (next() < 0.5) {
        expect(trackVariables(tracker, session, rules)).toEqual(extractVariables(session.lines, rules));
      }
    }
  });

  it("sees a clear even when the new buffer has grown past the old read position", () => {
    const rules = [rule("t=(\\d)")];
    const tracker = createVariableTracker();
    trackVariables(tracker, { lines: linesOf("t=1", "x"), nextLineIndex: 2 }, rules);
    const regrown = linesOf("a", "b", "c");
    expect(trackVariables(tracker, { lines: regrown, nextLineIndex: 3 }, rules)).toEqual([]);
  });

  it("returns the same list while nothing changes", () => {
    const rules = [rule("t=(\\d)")];
    const tracker = createVariableTracker();
    const lines = linesOf("t=1");
    const first = trackVariables(tracker, { lines, nextLineIndex: 1 }, rules);
    lines.push({ ts: 0, data: "other", lineIndex: 1, direction: "rx" });
    expect(trackVariables(tracker, { lines, nextLineIndex: 2 }, rules)).toBe(first);
  });
});
