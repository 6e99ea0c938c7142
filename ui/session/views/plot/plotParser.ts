// Reads plot values out of one line of device text: "name:value" pairs
// (on marked lines or on every line) and the values captured by the plotted
// extraction rules. Pure; the series builder and the setup preview share it.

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
const PAIR_SEPARATORS = /[,\s]+/;
const DECIMAL = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;
const LEADING_DECIMAL = /^\s*([+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?)/;
const LEADING_HEX = /^\s*[+-]?0[xX]/;
const LEADING_NON_WORD = /^[^A-Za-z0-9_]+/;
const PRINTABLE_LABEL = /^[\x21-\x7e][\x20-\x7e]*$/;
const DIGITS_ONLY = /^\d+$/;
// Tried in this order; at most one is removed from the start of a line.
const LINE_PREFIXES = [
  /^\[[^\]]*\]\s*/,
  /^\d{1,4}[-/]\d{1,2}[-/]\d{1,4}\s*/,
  /^\d{1,2}:\d{2}(?::\d{2})?(?:[.,]\d+)?\s*/,
];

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

/** One "label:value" token, or null when it is not a plot pair. */
export function parsePlotPair(token: string): PlotPoint | null {
  const colon = token.indexOf(":");
  if (colon < 0) return null;
  const label = token.slice(0, colon).trim().replace(LEADING_NON_WORD, "");
  const valueText = token.slice(colon + 1).trim();
  if (label === "" || valueText === "") return null;
  if (!PRINTABLE_LABEL.test(label) || DIGITS_ONLY.test(label)) return null;
  if (!DECIMAL.test(valueText)) return null;
  const value = Number(valueText);
  if (!Number.isFinite(value)) return null;
  return { label, value };
}

/** Appends to `points` every token of `text` that is a plot pair; other tokens are skipped. */
export function parsePairList(text: string, points: PlotPoint[]): void {
  for (const token of text.split(PAIR_SEPARATORS)) {
    const point = parsePlotPair(token);
    if (point !== null) points.push(point);
  }
}

function addRulePoints(text: string, rules: readonly PlotRule[], points: PlotPoint[]): void {
  for (const rule of rules) {
    if (!rule.enabled || rule.pattern === "") continue;
    const matcher = compileRule(rule.pattern);
    if (matcher === null) continue;
    const found = matcher.exec(text);
    if (found === null) continue;
    const value = leadingNumber(found[1] ?? found[0]);
    if (value !== null) points.push({ label: rule.name, value });
  }
}

function withoutLinePrefix(text: string): string {
  for (const prefix of LINE_PREFIXES) {
    const found = prefix.exec(text);
    if (found !== null) return text.slice(found[0].length);
  }
  return text;
}

/** Every pair of an unmarked line, or none when one token is not a pair. */
function addAutoPairs(text: string, points: PlotPoint[]): void {
  const rest = withoutLinePrefix(text);
  if (!rest.includes(":")) return;
  const pairs: PlotPoint[] = [];
  for (const token of rest.split(PAIR_SEPARATORS)) {
    if (token === "") continue;
    const point = parsePlotPair(token);
    if (point === null) return;
    pairs.push(point);
  }
  points.push(...pairs);
}

/** The plot values of one line (rule values first, then pairs), or null when it has none. */
export function parsePlotLine(line: string, config: PlotConfig): PlotPoint[] | null {
  const text = line.replace(ANSI_SEQUENCE, "").trim();
  if (text === "") return null;
  const points: PlotPoint[] = [];
  addRulePoints(text, config.rules, points);
  if (config.mode === "sentinel") {
    if (config.sentinel !== "" && text.startsWith(config.sentinel)) {
      parsePairList(text.slice(config.sentinel.length), points);
    }
  } else {
    addAutoPairs(text, points);
  }
  return points.length > 0 ? points : null;
}
