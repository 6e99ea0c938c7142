import { describe, expect, it } from "vitest";
import { createLineFilter, filterCounter, firstLineAtOrAfter, type FilterableLine } from "./lineFilter";

interface Line extends FilterableLine {
  ts: number;
}

const ESC = "\x1b";
const makeLines = (texts: string[], from = 0): Line[] => texts.map((data, i) => ({ data, lineIndex: from + i, ts: 0 }));
const texts = (lines: readonly Line[]) => lines.map((l) => l.data);

describe("line filter", () => {
  const sample = makeLines(["a.b", "axb", `${ESC}[31mERROR${ESC}[0m boot`, "ok", "(paren"]);

  it.each<[string, string, boolean, string[], string | null, string]>([
    ["empty text passes every line", "", false, texts(sample), null, ""],
    ["plain a.b is literal", "a.b", false, ["a.b"], null, "1/5"],
    ["regex a.b matches any middle", "a.b", true, ["a.b", "axb"], null, "2/5"],
    ["case-insensitive on text after strip_ansi", "error boot", false, [`${ESC}[31mERROR${ESC}[0m boot`], null, "1/5"],
    ["escape codes themselves do not match", "31m", false, [], null, "—"],
    ["plain parenthesis is literal", "(", false, ["(paren"], null, "1/5"],
    ["invalid regex passes every line with err", "(", true, texts(sample), "Invalid regex", "err"],
    ["nothing matches", "zzz", false, [], null, "—"],
  ])("%s", (_name, text, isRegex, expected, error, counter) => {
    const result = createLineFilter<Line>()(sample, text, isRegex);
    expect(texts(result.lines)).toEqual(expected);
    expect(result.error).toBe(error);
    if (text !== "") expect(filterCounter(result, sample.length)).toBe(counter);
  });

  it("matches every line in turn (no global-flag state between lines)", () => {
    const lines = makeLines(["ok 1", "ok 2", "ok 3", "ok 4"]);
    expect(createLineFilter<Line>()(lines, "ok", true).lines).toHaveLength(4);
  });

  // Drives one filter through the store's in-place appends and front trims,
  // clears and pattern changes, and checks every answer against a fresh filter.
  it("gives the same lines incrementally as a full pass", () => {
    let seed = 7;
    const random = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    const words = ["temp=21", "ERR x", "ok", `${ESC}[32mgood${ESC}[0m`, "warn", "err y"];
    const patterns: Array<[string, boolean]> = [["err", false], ["o+d", true], ["(", true], ["", false], ["^ok$", true]];
    let hideSent = false;
    const filter = createLineFilter<Line>();
    let lines: Line[] = [];
    let next = 0;
    let [text, isRegex] = patterns[0];
    for (let step = 0; step < 400; step++) {
      const action = random();
      if (action < 0.6) {
        const count = Math.floor(random() * 12);
        for (let i = 0; i < count; i++) {
          const direction = random() < 0.2 ? "tx" : "rx";
          lines.push({ data: words[Math.floor(random() * words.length)], lineIndex: next++, ts: step, direction });
        }
        const cap = 40;
        if (lines.length > cap) lines.splice(0, lines.length - cap);
      } else if (action < 0.65) {
        lines = [];
        next = 0;
      } else if (action < 0.75) {
        [text, isRegex] = patterns[Math.floor(random() * patterns.length)];
      } else if (action < 0.8) {
        // A store that copies its list instead of appending in place.
        lines = lines.slice();
      } else if (action < 0.85) {
        hideSent = !hideSent;
      }
      const incremental = filter(lines, text, isRegex, hideSent);
      const full = createLineFilter<Line>()(lines, text, isRegex, hideSent);
      if (hideSent) expect(incremental.lines.some((line) => line.direction === "tx")).toBe(false);
      expect(incremental.lines, `step ${step}`).toEqual(full.lines);
      expect(incremental.error).toBe(full.error);
    }
  });

  it("leaves sent lines out with local echo off, with or without a pattern", () => {
    const lines: Line[] = makeLines(["PING", "PONG", "PING 2"]).map((line, i) => ({ ...line, direction: i === 1 ? "rx" : "tx" }));
    const filter = createLineFilter<Line>();
    expect(texts(filter(lines, "", false, true).lines)).toEqual(["PONG"]);
    expect(texts(filter(lines, "P", false, true).lines)).toEqual(["PONG"]);
    expect(texts(filter(lines, "", false, false).lines)).toEqual(["PING", "PONG", "PING 2"]);
  });

  it("notices a cleared buffer that has already refilled past the old line numbers", () => {
    const filter = createLineFilter<Line>();
    const before = makeLines(["err a", "ok", "err b"]);
    expect(texts(filter(before, "err", false).lines)).toEqual(["err a", "err b"]);
    const after = makeLines(["ok", "ok", "ok", "err c", "ok", "ok"]);
    expect(texts(filter(after, "err", false).lines)).toEqual(["err c"]);
  });
});

describe("firstLineAtOrAfter", () => {
  const lines = makeLines(["a", "b", "c", "d"], 10);
  it.each<[number, number]>([
    [0, 0],
    [10, 0],
    [12, 2],
    [13, 3],
    [14, 4],
    [99, 4],
  ])("mark %i starts at row %i", (mark, position) => {
    expect(firstLineAtOrAfter(lines, mark)).toBe(position);
  });
});
