// The newest value of every enabled extraction rule over a session's whole
// buffer, sent and received lines alike, matched case-insensitively on the
// text without ANSI sequences. `trackVariables` gives the same result while
// reading only the lines that arrived since its last run.

import { isActiveRule } from "../console/highlightRules";
import { findLinePosition, firstLineAtOrAfter } from "../console/lineFilter";
import type { SessionLine, SessionRecord } from "../store/sessionTypes";
import { strippedText } from "../console/stripAnsi";
import { compileUserPattern } from "../console/userPattern";
import { ruleDisplayName, type ExtractRule } from "./extractRules";

export interface LiveVariable {
  ruleId: string;
  /** The rule's name, else its pattern. */
  name: string;
  value: string;
  unit: string;
  ts: number;
  lineIndex: number;
}

interface CompiledRule {
  rule: ExtractRule;
  matcher: RegExp;
}

/** The active rules that compile, in list order; each pattern is compiled once per run. */
function compileRules(rules: readonly ExtractRule[]): CompiledRule[] {
  const compiled: CompiledRule[] = [];
  for (const rule of rules) {
    if (!isActiveRule(rule)) continue;
    const matcher = compileUserPattern(rule.pattern, true);
    if (matcher !== null) compiled.push({ rule, matcher });
  }
  return compiled;
}

/** The variable of the newest line at or after position `from` that matches, scanning newest first. */
function newestMatch(lines: readonly SessionLine[], from: number, { rule, matcher }: CompiledRule): LiveVariable | null {
  for (let i = lines.length - 1; i >= from; i--) {
    const line = lines[i];
    if (line.droppedBytes !== undefined) continue;
    const found = matcher.exec(strippedText(line));
    if (found === null) continue;
    return {
      ruleId: rule.id,
      name: ruleDisplayName(rule),
      value: found[1] ?? found[0],
      unit: rule.unit,
      ts: line.ts,
      lineIndex: line.lineIndex,
    };
  }
  return null;
}

export function extractVariables(lines: readonly SessionLine[], rules: readonly ExtractRule[]): LiveVariable[] {
  const variables: LiveVariable[] = [];
  for (const rule of compileRules(rules)) {
    const variable = newestMatch(lines, 0, rule);
    if (variable !== null) variables.push(variable);
  }
  return variables;
}

export type VariableSource = Pick<SessionRecord, "lines" | "nextLineIndex">;

/** What `trackVariables` remembers between runs. Owned by one pane. */
export interface VariableTracker {
  rules: readonly ExtractRule[] | null;
  compiled: CompiledRule[];
  /** Per compiled rule, its newest variable so far. */
  newest: (LiveVariable | null)[];
  variables: LiveVariable[];
  readPosition: number;
  lastLine: SessionLine | null;
}

export function createVariableTracker(): VariableTracker {
  return { rules: null, compiled: [], newest: [], variables: [], readPosition: 0, lastLine: null };
}

/** Whether the buffer was cleared since the last run, also when it has already grown past the old read position. */
function wasCleared(tracker: VariableTracker, session: VariableSource): boolean {
  if (session.nextLineIndex < tracker.readPosition) return true;
  const last = tracker.lastLine;
  if (last === null) return false;
  const position = findLinePosition(session.lines, last.lineIndex);
  return position >= 0 && session.lines[position] !== last;
}

function sameVariables(a: readonly LiveVariable[], b: readonly LiveVariable[]): boolean {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

/**
 * `extractVariables` of the session, reading only the lines that arrived
 * since the last run unless the rules changed or the buffer was cleared.
 * Returns the previous list itself when nothing changed.
 */
export function trackVariables(
  tracker: VariableTracker,
  session: VariableSource,
  rules: readonly ExtractRule[],
): LiveVariable[] {
  const { lines } = session;
  let from: number;
  if (rules !== tracker.rules || wasCleared(tracker, session)) {
    tracker.rules = rules;
    tracker.compiled = compileRules(rules);
    tracker.newest = tracker.compiled.map(() => null);
    from = 0;
  } else {
    from = firstLineAtOrAfter(lines, tracker.readPosition);
  }
  // A held value whose line has left the front of the buffer is gone: nothing newer matched either.
  const oldest = lines.length > 0 ? lines[0].lineIndex : Infinity;
  tracker.newest = tracker.compiled.map((rule, i) => {
    const held = tracker.newest[i];
    return newestMatch(lines, from, rule) ?? (held !== null && held.lineIndex >= oldest ? held : null);
  });
  tracker.readPosition = session.nextLineIndex;
  tracker.lastLine = lines.length > 0 ? lines[lines.length - 1] : null;
  const variables = tracker.newest.filter((v): v is LiveVariable => v !== null);
  if (!sameVariables(variables, tracker.variables)) tracker.variables = variables;
  return tracker.variables;
}
