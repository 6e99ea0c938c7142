// The pane's line filter, incremental across the store's 33 ms folds.
//
// A live session's line list grows at its end and loses lines at its front,
// while every line keeps its object and its rising `lineIndex`. The filter
// therefore keeps its list of passing lines and, on the next call with the
// same pattern, drops what left the front and tests only the new lines. When
// it cannot prove that the list only moved on (another session, a cleared
// buffer, another pattern) it filters the whole list again; both ways give
// the same result.

import { strippedText } from "./stripAnsi";
import { compileUserPattern } from "./userPattern";

export interface FilterableLine {
  data: string;
  lineIndex: number;
  /** "tx" for a sent line; the filter can leave those out (local echo off). */
  direction?: string;
}

export const INVALID_REGEX = "Invalid regex";

export interface FilterResult<L extends FilterableLine> {
  /** The passing lines in buffer order. Owned by the filter: read it, never change it. */
  lines: readonly L[];
  /** "Invalid regex" when the pattern does not compile (every line then passes). */
  error: string | null;
  /** The compiled pattern while the filter is active and valid. */
  matcher: RegExp | null;
}

export type LineFilter<L extends FilterableLine> = (
  lines: readonly L[],
  text: string,
  isRegex: boolean,
  hideSent?: boolean,
) => FilterResult<L>;

/** Position of the line with `lineIndex` in a list of rising line numbers, or -1. */
export function findLinePosition(lines: readonly FilterableLine[], lineIndex: number): number {
  let low = 0;
  let high = lines.length - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    const value = lines[mid].lineIndex;
    if (value === lineIndex) return mid;
    if (value < lineIndex) low = mid + 1;
    else high = mid - 1;
  }
  return -1;
}

/** Position of the first line whose `lineIndex` is at least `lineIndex` (the length when none is). */
export function firstLineAtOrAfter(lines: readonly FilterableLine[], lineIndex: number): number {
  let low = 0;
  let high = lines.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (lines[mid].lineIndex < lineIndex) low = mid + 1;
    else high = mid;
  }
  return low;
}

export function createLineFilter<L extends FilterableLine>(): LineFilter<L> {
  let patternKey = "";
  let matcher: RegExp | null = null;
  let withoutSent = false;
  let passing: L[] = [];
  // The last line tested, kept by object: finding the same object again at its
  // line number proves that the list has only moved on since.
  let lastSeen: L | null = null;

  const passes = (line: L, regex: RegExp | null) =>
    !(withoutSent && line.direction === "tx") && (regex === null || regex.test(strippedText(line)));

  const testFrom = (lines: readonly L[], start: number, regex: RegExp | null) => {
    for (let i = start; i < lines.length; i++) {
      if (passes(lines[i], regex)) passing.push(lines[i]);
    }
    lastSeen = lines.length > 0 ? lines[lines.length - 1] : null;
  };

  const refilter = (lines: readonly L[], regex: RegExp | null) => {
    passing = [];
    testFrom(lines, 0, regex);
  };

  const continueFrom = (lines: readonly L[], regex: RegExp | null): boolean => {
    if (lastSeen === null) return lines.length === 0 && passing.length === 0;
    const at = findLinePosition(lines, lastSeen.lineIndex);
    if (at < 0 || lines[at] !== lastSeen) return false;
    const firstKept = lines[0].lineIndex;
    let dropped = 0;
    while (dropped < passing.length && passing[dropped].lineIndex < firstKept) dropped++;
    if (dropped > 0) passing.splice(0, dropped);
    testFrom(lines, at + 1, regex);
    return true;
  };

  return (lines, text, isRegex, hideSent = false) => {
    if (text === "" && !hideSent) {
      patternKey = "";
      matcher = null;
      passing = [];
      lastSeen = null;
      return { lines, error: null, matcher: null };
    }
    const key = `${hideSent ? "h" : "a"}${isRegex ? "r" : "p"}:${text}`;
    if (key !== patternKey) {
      patternKey = key;
      withoutSent = hideSent;
      matcher = text === "" ? null : compileUserPattern(text, isRegex);
      lastSeen = null;
      passing = [];
      refilter(lines, matcher);
    } else if (!continueFrom(lines, matcher)) {
      refilter(lines, matcher);
    }
    // An invalid pattern lets every line pass (the sent lines still follow local echo).
    const invalid = text !== "" && matcher === null;
    return { lines: passing, error: invalid ? INVALID_REGEX : null, matcher };
  };
}

/** The filter box's counter: "err", "—" or passing/all. */
export function filterCounter(result: FilterResult<FilterableLine>, totalLines: number): string {
  if (result.error !== null) return "err";
  if (result.lines.length === 0) return "—";
  return `${result.lines.length}/${totalLines}`;
}
