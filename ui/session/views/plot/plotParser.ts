// Reads plot values out of one line of device text: "name:value" pairs
// (on marked lines or on every line) and the values captured by the plotted
// extraction rules. Pure; the series builder and the setup preview share it.
// Lines are read by position, without splitting them, so that a long log is
// read without allocating per token.

import { decimalIn, isSpace, isWordChar } from "./plotScan";

export type PlotMode = "sentinel" | "auto";

/** A plotted extraction rule as the parser sees it. */
export interface PlotRule {
  id: string;
  /** The channel label: the rule's name, or its pattern when the name is empty. */
  name: string;
  pattern: string;
  enabled: boolean;
}

export interface PlotConfig {
  /** "sentinel" reads pairs only on marked lines; any other text reads every line. */
  mode: string;
  sentinel: string;
  rules: PlotRule[];
}

export interface PlotPoint {
  label: string;
  value: number;
}

const ANSI_SEQUENCE = /\x1b\[[\d;]*[A-Za-z]/g;
const LEADING_DECIMAL = /^\s*([+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?)/;
const LEADING_HEX = /^\s*[+-]?0[xX]/;
// Tried in this order at the line's start; at most one is removed.
const LINE_PREFIXES = [
  /\[[^\]]*\]\s*/y,
  /\d{1,4}[-/]\d{1,2}[-/]\d{1,4}\s*/y,
  /\d{1,2}:\d{2}(?::\d{2})?(?:[.,]\d+)?\s*/y,
];
const COMMA = 44;

// Compiled rule patterns; a pattern that does not compile is kept as null so
// that it is skipped on every later line without compiling it again.
const compiledRules = new Map<string, RegExp | null>();
const MAX_COMPILED_RULES = 256;

function compileRule(pattern: string): RegExp | null {
  const known = compiledRules.get(pattern);
  if (known !== undefined) return known;
  let compiled: RegExp | null;
  try {
    compiled = new RegExp(pattern);
  } catch {
    compiled = null;
  }
  // The setup preview compiles a new pattern on every keystroke; keep the cache small.
  if (compiledRules.size >= MAX_COMPILED_RULES) compiledRules.clear();
  compiledRules.set(pattern, compiled);
  return compiled;
}

/** The longest decimal number at the start of `text` (after white space), if finite; hexadecimal gives none. */
function leadingNumber(text: string): number | null {
  if (LEADING_HEX.test(text)) return null;
  const found = LEADING_DECIMAL.exec(text);
  if (found === null) return null;
  const value = Number(found[1]);
  return Number.isFinite(value) ? value : null;
}

/**
 * The points of one line, reused from line to line: labels and values side
 * by side, the first `length` of them valid. A label equal to the one read
 * at the same place of the previous line is that same string, so a steady
 * stream of lines makes no new label strings.
 */
export class PlotPointList {
  labels: string[] = [];
  values: number[] = [];
  length = 0;

  add(label: string, value: number): void {
    this.labels[this.length] = label;
    this.values[this.length++] = value;
  }

  /** Adds the label text[start, end). */
  addRange(text: string, start: number, end: number, value: number): void {
    const known = this.labels[this.length];
    const same = known !== undefined && known.length === end - start && text.startsWith(known, start);
    this.add(same ? known : text.slice(start, end), value);
  }
}

const isSeparator = (code: number) => code === COMMA || isSpace(code);

/** Reads text[start, end) as one "label:value" pair into `points`; false when it is not one. */
function readPair(text: string, start: number, end: number, points: PlotPointList): boolean {
  const colon = text.indexOf(":", start);
  if (colon < 0 || colon >= end) return false;
  let labelStart = start;
  let labelEnd = colon;
  while (labelEnd > labelStart && isSpace(text.charCodeAt(labelEnd - 1))) labelEnd--;
  // Leading white space and any other leading characters that are not word characters go.
  while (labelStart < labelEnd && !isWordChar(text.charCodeAt(labelStart))) labelStart++;
  if (labelStart === labelEnd) return false;
  let digitsOnly = true;
  for (let i = labelStart; i < labelEnd; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x20 || code > 0x7e) return false;
    if (code < 48 || code > 57) digitsOnly = false;
  }
  if (digitsOnly) return false;
  let valueStart = colon + 1;
  let valueEnd = end;
  while (valueStart < valueEnd && isSpace(text.charCodeAt(valueStart))) valueStart++;
  while (valueEnd > valueStart && isSpace(text.charCodeAt(valueEnd - 1))) valueEnd--;
  const value = decimalIn(text, valueStart, valueEnd);
  if (!Number.isFinite(value)) return false;
  points.addRange(text, labelStart, labelEnd, value);
  return true;
}

/** The end of the token that starts at `start` (before `end`). */
function tokenEnd(text: string, start: number, end: number): number {
  let i = start;
  while (i < end && !isSeparator(text.charCodeAt(i))) i++;
  return i;
}

function nextTokenStart(text: string, start: number, end: number): number {
  let i = start;
  while (i < end && isSeparator(text.charCodeAt(i))) i++;
  return i;
}

/** Every token of text[start, end) that is a pair; other tokens are skipped. */
function readPairList(text: string, start: number, end: number, points: PlotPointList): void {
  for (let i = nextTokenStart(text, start, end); i < end; i = nextTokenStart(text, i, end)) {
    const stop = tokenEnd(text, i, end);
    readPair(text, i, stop, points);
    i = stop;
  }
}

/** One "label:value" token, or null when it is not a plot pair. */
export function parsePlotPair(token: string): PlotPoint | null {
  const points = new PlotPointList();
  return readPair(token, 0, token.length, points) ? { label: points.labels[0], value: points.values[0] } : null;
}

/** Appends to `points` every token of `text` that is a plot pair; other tokens are skipped. */
export function parsePairList(text: string, points: PlotPoint[]): void {
  const read = new PlotPointList();
  readPairList(text, 0, text.length, read);
  for (let i = 0; i < read.length; i++) points.push({ label: read.labels[i], value: read.values[i] });
}

function addRulePoints(text: string, rules: readonly PlotRule[], points: PlotPointList): void {
  for (const rule of rules) {
    if (!rule.enabled || rule.pattern === "") continue;
    const matcher = compileRule(rule.pattern);
    if (matcher === null) continue;
    const found = matcher.exec(text);
    if (found === null) continue;
    const value = leadingNumber(found[1] ?? found[0]);
    if (value !== null) points.add(rule.name, value);
  }
}

/** Where the line text[start, end) goes on after its one removable prefix (a tag, a date or a time). */
function afterLinePrefix(text: string, start: number, end: number): number {
  const first = text.charCodeAt(start);
  if (first !== 91 && !(first >= 48 && first <= 57)) return start;
  for (const prefix of LINE_PREFIXES) {
    prefix.lastIndex = start;
    if (prefix.test(text)) return Math.min(prefix.lastIndex, end);
  }
  return start;
}

/** Every pair of an unmarked line, or none when one token is not a pair. */
function readAutoPairs(text: string, start: number, end: number, points: PlotPointList): void {
  const rest = afterLinePrefix(text, start, end);
  const colon = text.indexOf(":", rest);
  if (colon < 0 || colon >= end) return;
  const before = points.length;
  for (let i = nextTokenStart(text, rest, end); i < end; i = nextTokenStart(text, i, end)) {
    const stop = tokenEnd(text, i, end);
    if (!readPair(text, i, stop, points)) {
      points.length = before;
      return;
    }
    i = stop;
  }
}

/**
 * Reads the plot values of one line into `points` (rule values first, then
 * pairs); false when it has none. The list is emptied first.
 */
export function readPlotLine(line: string, config: PlotConfig, points: PlotPointList): boolean {
  points.length = 0;
  const text = line.includes("\x1b") ? line.replace(ANSI_SEQUENCE, "") : line;
  let start = 0;
  let end = text.length;
  while (start < end && isSpace(text.charCodeAt(start))) start++;
  while (end > start && isSpace(text.charCodeAt(end - 1))) end--;
  if (start === end) return false;
  if (config.rules.length > 0) addRulePoints(text.slice(start, end), config.rules, points);
  if (config.mode === "sentinel") {
    const marker = config.sentinel;
    if (marker !== "" && end - start >= marker.length && text.startsWith(marker, start)) {
      readPairList(text, start + marker.length, end, points);
    }
  } else {
    readAutoPairs(text, start, end, points);
  }
  return points.length > 0;
}

/** The plot values of one line (rule values first, then pairs), or null when it has none. */
export function parsePlotLine(line: string, config: PlotConfig): PlotPoint[] | null {
  const read = new PlotPointList();
  if (!readPlotLine(line, config, read)) return null;
  const points: PlotPoint[] = [];
  for (let i = 0; i < read.length; i++) points.push({ label: read.labels[i], value: read.values[i] });
  return points;
}
