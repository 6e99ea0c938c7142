// How a triggered macro matches received data, and how its row shows the pattern.

import type { Macro } from "../bindings/records";
import { stripAnsi } from "../session/console/stripAnsi";
import { compileUserPattern } from "../session/console/userPattern";
import { macroRunMode } from "./macroModes";

/** The parts of a received chunk a trigger is tested on: split at LF or CR LF, without ANSI sequences. */
export function triggerParts(data: string): string[] {
  return data.split(/\r?\n/).map(stripAnsi);
}

// Triggers are tested on every received chunk; their patterns change only when a macro is saved.
const compiledTriggers = new Map<string, RegExp | null>();
const MAX_COMPILED_TRIGGERS = 256;

function triggerMatcher(pattern: string, isRegex: boolean): RegExp | null {
  const key = (isRegex ? "r:" : "l:") + pattern;
  let matcher = compiledTriggers.get(key);
  if (matcher === undefined) {
    if (compiledTriggers.size >= MAX_COMPILED_TRIGGERS) compiledTriggers.clear();
    matcher = compileUserPattern(pattern, isRegex);
    compiledTriggers.set(key, matcher);
  }
  return matcher;
}

/** Whether an armed trigger fires on these parts; an empty or invalid pattern never fires. */
export function triggerMatches(macro: Pick<Macro, "triggerPattern" | "triggerIsRegex">, parts: readonly string[]): boolean {
  const pattern = macro.triggerPattern ?? "";
  if (pattern === "") return false;
  const matcher = triggerMatcher(pattern, macro.triggerIsRegex === true);
  return matcher !== null && parts.some((part) => matcher.test(part));
}

/** The armed triggered macros, in list order, that one received chunk fires. */
export function firedTriggers(macros: readonly Macro[], armed: ReadonlySet<string>, data: string): Macro[] {
  if (armed.size === 0) return [];
  const parts = triggerParts(data);
  return macros.filter((m) => macroRunMode(m) === "triggered" && armed.has(m.id) && triggerMatches(m, parts));
}

/** A trigger's pattern as the row shows it: its first 20 characters, /regex/ or "literal". */
export function triggerSummary(macro: Pick<Macro, "triggerPattern" | "triggerIsRegex">): string {
  const pattern = macro.triggerPattern ?? "";
  const shown = pattern.length > 20 ? pattern.slice(0, 20) + "…" : pattern;
  return macro.triggerIsRegex ? `/${shown}/` : `"${shown}"`;
}
