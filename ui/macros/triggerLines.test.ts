import { describe, expect, it } from "vitest";
import { TriggerLines, triggerParts } from "./triggerLines";

describe("trigger lines", () => {
  it("splits a chunk at LF and CR LF and removes ANSI sequences", () => {
    expect(triggerParts("OK\r\n\x1b[31mERROR 5\x1b[0m\nrest")).toEqual(["OK", "ERROR 5", "rest"]);
  });

  // Per chunk: the line it ended whose beginning came earlier, joined as the console joins it.
  it.each<[string, string[], (string | null)[]]>([
    ["a line in two chunks", ["PI", "NG\r\n"], [null, "PING"]],
    ["a line in three chunks with its CR LF split", ["P", "IN", "G\r", "\n"], [null, null, null, "PING"]],
    ["a CR inside the line dropped as the console drops it", ["a\rb", "c\n"], [null, "abc"]],
    ["only the first line of a chunk is joined", ["x", "y\nwhole\nz"], [null, "xy"]],
    ["a chunk that starts a line after a whole one", ["a\nb", "c\n"], [null, "bc"]],
    ["no join after a chunk that ended its line", ["a\n", "b\n"], [null, null]],
    ["colour sequences in pieces removed once joined", ["\x1b[3", "1mOK\x1b[0m\n"], [null, "OK"]],
  ])("%s", (_name, chunks, joined) => {
    const lines = new TriggerLines();
    expect(chunks.map((data) => lines.take("p", data).joined)).toEqual(joined);
  });

  it("keeps each port's pieces apart and forgets a cut line", () => {
    const lines = new TriggerLines();
    lines.take("a", "one");
    lines.take("b", "two");
    lines.cut("b");
    expect(lines.take("a", "\n").joined).toBe("one");
    expect(lines.take("b", "\n").joined).toBeNull();
  });

  it("tells which macros fired on pieces of the line it ends, and only for that line", () => {
    const lines = new TriggerLines();
    lines.take("p", "login: ");
    lines.firedOnOpenLine("p", ["m"]);
    lines.take("p", "us");
    const ended = lines.take("p", "er\nnext");
    expect([ended.joined, [...ended.firedOnPieces]]).toEqual(["login: user", ["m"]]);
    expect([...lines.take("p", "\n").firedOnPieces]).toEqual([]);
  });
});
