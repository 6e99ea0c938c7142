// How a triggered macro matches received data, and how its row shows the pattern.

import type { Macro } from "../bindings/records";
import { compileUserPattern } from "../session/console/userPattern";
import { macroRunMode } from "./macroModes";
import type { ChunkText } from "./triggerLines";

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
  const matcher = matcherOf(macro);
  return matcher !== null && parts.some((part) => matcher.test(part));
}

function matcherOf(macro: Pick<Macro, "triggerPattern" | "triggerIsRegex">): RegExp | null {
  const pattern = macro.triggerPattern ?? "";
  return pattern === "" ? null : triggerMatcher(pattern, macro.triggerIsRegex === true);
}

export interface FiredTriggers {
  /** The armed triggered macros, in list order, that the chunk fires: each once, whatever it matched. */
  fired: Macro[];
  /** Those of them that matched the chunk's last part, a piece of a line that may still go on. */
  onOpenLine: string[];
}

/**
 * The triggers one received chunk fires: on any of its own parts, or on the line it ended whose
 * beginning came earlier, unless the macro already fired on a piece of that line.
 */
export function firedTriggers(macros: readonly Macro[], armed: ReadonlySet<string>, chunk: ChunkText): FiredTriggers {
  const result: FiredTriggers = { fired: [], onOpenLine: [] };
  if (armed.size === 0) return result;
  const last = chunk.parts[chunk.parts.length - 1] ?? "";
  for (const macro of macros) {
    if (macroRunMode(macro) !== "triggered" || !armed.has(macro.id)) continue;
    const matcher = matcherOf(macro);
    if (matcher === null) continue;
    const onJoined = chunk.joined !== null && !chunk.firedOnPieces.has(macro.id) && matcher.test(chunk.joined);
    if (!onJoined && !chunk.parts.some((part) => matcher.test(part))) continue;
    result.fired.push(macro);
    if (matcher.test(last)) result.onOpenLine.push(macro.id);
  }
  return result;
}

/** A trigger's pattern as the row shows it: its first 20 characters, /regex/ or "literal". */
export function triggerSummary(macro: Pick<Macro, "triggerPattern" | "triggerIsRegex">): string {
  const pattern = macro.triggerPattern ?? "";
  const shown = pattern.length > 20 ? pattern.slice(0, 20) + "…" : pattern;
  return macro.triggerIsRegex ? `/${shown}/` : `"${shown}"`;
}
