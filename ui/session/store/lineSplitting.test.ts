import { describe, expect, it } from "vitest";
import type { LogEntry } from "../../bindings/records";
import { appendCapped, buildHistoricalLines, splitReceived } from "./lineSplitting";

describe("splitReceived", () => {
  it.each<[string, string[], string[], string]>([
    ["LF", ["a\nb\n"], ["a", "b"], ""],
    ["CRLF", ["a\r\nb\r\n"], ["a", "b"], ""],
    ["CR at the end of one chunk, LF at the start of the next", ["abc\r", "\ndef\r\n"], ["abc", "def"], ""],
    ["partial line held back", ["a\nb"], ["a"], "b"],
    ["line built from three chunks", ["ab", "c", "d\n"], ["abcd"], ""],
    ["stray CR inside a line is removed", ["a\rb\n"], ["ab"], ""],
    ["CR alone ends no line", ["one\rtwo\r"], [], "one\rtwo\r"],
    ["empty lines kept", ["\n\r\n"], ["", ""], ""],
    ["unicode untouched", ["µ°C ✓\n"], ["µ°C ✓"], ""],
  ])("%s", (_name, chunks, expected, expectedRest) => {
    let rest = "";
    const lines: string[] = [];
    for (const chunk of chunks) {
      const out = splitReceived(rest, chunk);
      lines.push(...out.lines);
      rest = out.rest;
    }
    expect(lines).toEqual(expected);
    expect(rest).toBe(expectedRest);
  });
});

describe("appendCapped", () => {
  it("appends in place and drops the oldest beyond the cap", () => {
    const array = [1, 2, 3];
    const same = appendCapped(array, [4, 5], 4);
    expect(same).toBe(array);
    expect(array).toEqual([2, 3, 4, 5]);
  });

  it("keeps only the newest items when one push exceeds the cap", () => {
    const array: number[] = [];
    appendCapped(array, [1, 2, 3, 4, 5], 2);
    expect(array).toEqual([4, 5]);
  });
});

describe("buildHistoricalLines", () => {
  const entry = (ts: number, data: string, dir = "rx", hex: string | null = null): LogEntry => ({
    ts,
    data,
    dir,
    hex,
  });

  it("joins records across line ends and stamps a line with the record that completed it", () => {
    const { lines } = buildHistoricalLines([entry(1, "temp="), entry(2, "21\r\nhum"), entry(3, "=40\n")]);
    expect(lines).toEqual([
      { ts: 2, data: "temp=21", lineIndex: 0, direction: "rx", recordLine: 0 },
      { ts: 3, data: "hum=40", lineIndex: 1, direction: "rx", recordLine: 1 },
    ]);
  });


  it("keeps a CR that does not end a line and treats unknown directions as received", () => {
    const { lines } = buildHistoricalLines([entry(5, "a\rb\n", "weird")]);
    expect(lines).toEqual([{ ts: 5, data: "a\rb", lineIndex: 0, direction: "rx", recordLine: 0 }]);
  });

  it("adds the unfinished received rest as a last received line with its last received record's time", () => {
    const { lines } = buildHistoricalLines([entry(1, "x\nwai"), entry(2, "AT", "tx"), entry(9, "ting"), entry(12, "03", "tx")]);
    expect(lines).toEqual([
      { ts: 1, data: "x", lineIndex: 0, direction: "rx", recordLine: 0 },
      { ts: 2, data: "AT", lineIndex: 1, direction: "tx", recordLine: 1 },
      { ts: 12, data: "03", lineIndex: 2, direction: "tx", recordLine: 2 },
      { ts: 9, data: "waiting", lineIndex: 3, direction: "rx", recordLine: 3 },
    ]);
  });

  it("makes a raw chunk only for records with a non-empty hex text", () => {
    const { rawChunks } = buildHistoricalLines([
      entry(1, "A", "rx", "41"),
      entry(2, "B", "rx", ""),
      entry(3, "C", "rx", null),
      entry(4, "D", "tx", "44"),
    ]);
    expect(rawChunks).toEqual([
      { bytes: Uint8Array.of(0x41), ts: 1, direction: "rx" },
      { bytes: Uint8Array.of(0x44), ts: 4, direction: "tx" },
    ]);
  });

  it.each<[string, string]>([
    ["an odd digit", "4"],
    ["a digit that is not hex", "4G"],
    ["two spaces", "41  42"],
  ])("makes no raw chunk for a record whose hex text does not read (%s)", (_, hex) => {
    const { lines, rawChunks } = buildHistoricalLines([entry(1, "A\n", "rx", hex), entry(2, "B\n", "rx", "42")]);
    expect(lines.map((l) => l.data)).toEqual(["A", "B"]);
    expect(rawChunks).toEqual([{ bytes: Uint8Array.of(0x42), ts: 2, direction: "rx" }]);
  });

  it("holds every line of a long recording without a cap", () => {
    const entries = Array.from({ length: 250_000 }, (_, i) => entry(i, `line ${i}\n`));
    const { lines } = buildHistoricalLines(entries);
    expect(lines).toHaveLength(250_000);
    expect(lines[249_999]).toEqual({ ts: 249_999, data: "line 249999", lineIndex: 249_999, direction: "rx", recordLine: 249_999 });
  });

  it("gives nothing for an empty log", () => {
    expect(buildHistoricalLines([])).toEqual({ lines: [], rawChunks: [] });
  });
});
