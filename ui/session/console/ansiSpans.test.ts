import { describe, expect, it } from "vitest";
import { ansiSpans, type AnsiStyle } from "./ansiSpans";

const ESC = "\x1b";
const plain: AnsiStyle = { fg: null, bg: null, bold: false, dim: false, italic: false, underline: false, strike: false };

// Each span as [text, a compact description of its style].
const describeSpans = (text: string) =>
  ansiSpans(text)?.map((s) => {
    if (s.style === null) return [s.text, "-"];
    const on = Object.entries(s.style)
      .filter(([k, v]) => v !== plain[k as keyof AnsiStyle])
      .map(([k, v]) => (typeof v === "string" ? `${k}=${v.replace(/ /g, "")}` : k));
    return [s.text, on.join(" ")];
  }) ?? null;

describe("ansiSpans", () => {
  it.each<[string, string, Array<[string, string]> | null]>([
    ["red then reset", `${ESC}[31mERR ${ESC}[0mok`, [["ERR ", "fg=187,0,0"], ["ok", "-"]]],
    ["erase line only: no style, plain view", `${ESC}[2Kprogress`, null],
    ["no escape at all", "hello", null],
    ["text before the first sequence is unstyled", `a${ESC}[32mb`, [["a", "-"], ["b", "fg=0,187,0"]]],
    ["bright foreground and background", `${ESC}[91;104mx`, [["x", "fg=255,85,85 bg=85,85,255"]]],
    ["256-colour cube and grey", `${ESC}[38;5;196ma${ESC}[48;5;232mb`, [["a", "fg=255,0,0"], ["b", "fg=255,0,0 bg=8,8,8"]]],
    ["24-bit colour", `${ESC}[38;2;10;20;30mx`, [["x", "fg=10,20,30"]]],
    ["24-bit part out of range is ignored", `${ESC}[1;38;2;10;300;30mx`, [["x", "bold"]]],
    ["reverse video with defaults", `${ESC}[7mx${ESC}[27my`, [["x", "fg=0,0,0 bg=255,255,255"], ["y", "-"]]],
    ["decorations and their ends", `${ESC}[1;2;3;4mA${ESC}[22;23mB${ESC}[24;9mC`, [["A", "bold dim italic underline"], ["B", "underline"], ["C", "strike"]]],
    ["style carries across a cursor sequence", `${ESC}[31ma${ESC}[Kb`, [["a", "fg=187,0,0"], ["b", "-"]]],
    ["39 and 49 restore default colours", `${ESC}[31;42ma${ESC}[39mb${ESC}[49mc`, [["a", "fg=187,0,0 bg=0,187,0"], ["b", "bg=0,187,0"], ["c", "-"]]],
  ])("%s", (_name, text, expected) => {
    expect(describeSpans(text)).toEqual(expected);
  });

  it("keeps markup-like device text as text", () => {
    expect(ansiSpans(`${ESC}[31m<img src=x onerror=alert(1)>`)?.[0].text).toBe("<img src=x onerror=alert(1)>");
  });
});
