import { describe, expect, it } from "vitest";
import { stripAnsi, strippedText } from "./stripAnsi";

const ESC = "\x1b";

describe("stripAnsi", () => {
  it.each<[string, string, string]>([
    ["plain text unchanged", "hello world", "hello world"],
    ["colour reset pair", `${ESC}[31mERR ${ESC}[0mok`, "ERR ok"],
    ["multi-parameter SGR", `${ESC}[1;38;5;208mhot${ESC}[m`, "hot"],
    ["erase line before text", `${ESC}[2Kprogress 50%`, "progress 50%"],
    ["cursor moves and save/restore", `${ESC}[10;4H${ESC}[3A${ESC}[sx${ESC}[u`, "x"],
    ["every listed final letter", ["m", "G", "K", "H", "F", "A", "B", "C", "D", "J", "s", "u", "h", "r"].map((f) => `${ESC}[1${f}`).join("") + "!", "!"],
    ["keypad mode sequences", `${ESC}>a${ESC}=b`, "ab"],
    ["private-mode CSI stays (not in the set)", `${ESC}[?25lhidden`, `${ESC}[?25lhidden`],
    ["unlisted final letter stays", `${ESC}[5Pdel`, `${ESC}[5Pdel`],
    ["lone ESC stays", `a${ESC}b`, `a${ESC}b`],
    ["OSC title stays", `${ESC}]0;title\x07x`, `${ESC}]0;title\x07x`],
    ["unterminated CSI at end stays", `abc${ESC}[12`, `abc${ESC}[12`],
  ])("%s", (_name, input, expected) => {
    expect(stripAnsi(input)).toBe(expected);
  });

  it("gives the same text through the per-line cache", () => {
    const line = { data: `${ESC}[32mOK${ESC}[0m` };
    expect(strippedText(line)).toBe("OK");
    expect(strippedText(line)).toBe("OK");
  });
});
