// The pure side of macros: the record the editor builds, how a payload is
// decoded for sending, how triggers match received data, how the panel groups
// and reorders the list, and the timing of schedules.

import type { Macro } from "../bindings/records";
import { parseMacroHex } from "../common/hex";
import { parseLeadingInt } from "../common/storage";
import { stripAnsi } from "../session/console/stripAnsi";
import { compileUserPattern } from "../session/console/userPattern";
import type { Payload } from "../session/sender";

export type MacroRunMode = "manual" | "triggered" | "scheduled";
export type MacroPayloadMode = "text" | "hex";

export const DEFAULT_INTERVAL_MS = 1000;
/** Browser timers take a 32-bit signed delay; a longer one would fire at once, over and over. */
export const MAX_TIMER_DELAY_MS = 2 ** 31 - 1;

export function macroRunMode(macro: Pick<Macro, "runMode">): MacroRunMode {
  return macro.runMode === "triggered" || macro.runMode === "scheduled" ? macro.runMode : "manual";
}

export function macroPayloadMode(macro: Pick<Macro, "mode">): MacroPayloadMode {
  return macro.mode === "hex" ? "hex" : "text";
}

/** "m_" and 8 random base-36 characters (fewer in the rare case that the random source yields fewer digits). */
export function newMacroId(): string {
  return "m_" + Math.random().toString(36).slice(2, 10);
}

// --- Payloads -------------------------------------------------------------

/**
 * The escapes of a text payload, replaced in this order over the whole text:
 * \r\n, \r, \n, \t, then \\ (so a backslash before \n stays a backslash).
 */
export function decodeMacroEscapes(payload: string): string {
  return payload
    .replaceAll("\\r\\n", "\r\n")
    .replaceAll("\\r", "\r")
    .replaceAll("\\n", "\n")
    .replaceAll("\\t", "\t")
    .replaceAll("\\\\", "\\");
}

/** What sending a macro hands to the shell's send action, beside the payload as typed. */
export function macroSendData(macro: Pick<Macro, "mode" | "payload">): Payload {
  return macroPayloadMode(macro) === "hex"
    ? { kind: "bytes", bytes: parseMacroHex(macro.payload) }
    : { kind: "text", data: decodeMacroEscapes(macro.payload) };
}

// --- Triggers -------------------------------------------------------------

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

// --- Schedules ------------------------------------------------------------

/** The period of a schedule: its interval (1000 ms when absent) within what a browser timer can wait. */
export function scheduleDelay(macro: Pick<Macro, "intervalMs">): number {
  const interval = macro.intervalMs ?? DEFAULT_INTERVAL_MS;
  return Math.min(Math.max(interval, 0), MAX_TIMER_DELAY_MS);
}

/** Whether a schedule has sent its last time; a count of 0 (or none) repeats until stopped. */
export function scheduleDone(macro: Pick<Macro, "repeatCount">, sent: number): boolean {
  const count = macro.repeatCount ?? 0;
  return count > 0 && sent >= count;
}

// --- Groups and order -----------------------------------------------------

export interface MacroBucket {
  /** The group's name, or null for the macros without a group. */
  group: string | null;
  /** Each macro with its position in the whole list. */
  entries: { macro: Macro; index: number }[];
}

function groupOf(macro: Pick<Macro, "group">): string | null {
  return macro.group != null && macro.group !== "" ? macro.group : null;
}

/** The buckets in order of their first macro; the ungrouped bucket stands where its first macro does. */
export function groupMacros(macros: readonly Macro[]): MacroBucket[] {
  const buckets = new Map<string | null, MacroBucket>();
  macros.forEach((macro, index) => {
    const group = groupOf(macro);
    let bucket = buckets.get(group);
    if (bucket === undefined) {
      bucket = { group, entries: [] };
      buckets.set(group, bucket);
    }
    bucket.entries.push({ macro, index });
  });
  return [...buckets.values()];
}

/** The named groups in panel order. */
export function groupNames(macros: readonly Macro[]): string[] {
  return groupMacros(macros).flatMap((bucket) => (bucket.group === null ? [] : [bucket.group]));
}

/** The group names the editor suggests for the typed text. */
export function groupSuggestions(names: readonly string[], typed: string): string[] {
  if (typed.trim() === "") return [...names];
  const needle = typed.toLowerCase();
  return names.filter((name) => name !== typed && name.toLowerCase().includes(needle));
}

/** The list with the macro at `from` moved to position `to`. */
export function moveMacro(macros: readonly Macro[], from: number, to: number): Macro[] {
  const list = [...macros];
  if (from < 0 || from >= list.length || to < 0 || to >= list.length || from === to) return list;
  const [moved] = list.splice(from, 1);
  list.splice(to, 0, moved);
  return list;
}

export function withoutGroup(macro: Macro): Macro {
  const copy = { ...macro };
  delete copy.group;
  return copy;
}

/** A copy with a new id and " (copy)" after the label, saved at the end of the list. */
export function duplicateMacro(macro: Macro, id = newMacroId()): Macro {
  return { ...macro, id, label: `${macro.label} (copy)` };
}

// --- Editor ---------------------------------------------------------------

/** What the editor dialog holds, as typed. */
export interface MacroForm {
  label: string;
  payload: string;
  mode: MacroPayloadMode;
  runMode: MacroRunMode;
  triggerPattern: string;
  triggerIsRegex: boolean;
  intervalText: string;
  repeatText: string;
  group: string;
  /** Channel colour 1–12, or null for none. */
  color: number | null;
}

export function macroForm(macro: Macro | null): MacroForm {
  return {
    label: macro?.label ?? "",
    payload: macro?.payload ?? "",
    mode: macro ? macroPayloadMode(macro) : "text",
    runMode: macro ? macroRunMode(macro) : "manual",
    triggerPattern: macro?.triggerPattern ?? "",
    triggerIsRegex: macro?.triggerIsRegex ?? false,
    intervalText: String(macro?.intervalMs ?? DEFAULT_INTERVAL_MS),
    repeatText: String(macro?.repeatCount ?? 0),
    group: macro?.group ?? "",
    color: macro?.color ?? null,
  };
}

/**
 * The record the editor saves, or null while the trimmed label is empty. Only
 * the fields of the chosen run mode are kept; the payload is kept as typed.
 */
export function buildMacro(form: MacroForm, editedId: string | null, makeId: () => string = newMacroId): Macro | null {
  const label = form.label.trim();
  if (label === "") return null;
  const macro: Macro = { id: editedId ?? makeId(), label, payload: form.payload, mode: form.mode };
  if (form.color !== null) macro.color = form.color;
  const group = form.group.trim();
  if (group !== "") macro.group = group;
  if (form.runMode === "triggered") {
    macro.runMode = "triggered";
    if (form.triggerPattern !== "") macro.triggerPattern = form.triggerPattern;
    if (form.triggerIsRegex) macro.triggerIsRegex = true;
  } else if (form.runMode === "scheduled") {
    macro.runMode = "scheduled";
    const interval = parseLeadingInt(form.intervalText);
    macro.intervalMs = interval === null || interval === 0 ? DEFAULT_INTERVAL_MS : interval;
    macro.repeatCount = parseLeadingInt(form.repeatText) ?? 0;
  }
  return macro;
}

// --- Row texts ------------------------------------------------------------

/** A trigger's pattern as the row shows it: its first 20 characters, /regex/ or "literal". */
export function triggerSummary(macro: Pick<Macro, "triggerPattern" | "triggerIsRegex">): string {
  const pattern = macro.triggerPattern ?? "";
  const shown = pattern.length > 20 ? pattern.slice(0, 20) + "…" : pattern;
  return macro.triggerIsRegex ? `/${shown}/` : `"${shown}"`;
}

/** A schedule as the row shows it: "every 1000 ms · 3×" or "every 1000 ms · forever". */
export function scheduleSummary(macro: Pick<Macro, "intervalMs" | "repeatCount">): string {
  const count = macro.repeatCount ?? 0;
  return `every ${macro.intervalMs ?? DEFAULT_INTERVAL_MS} ms · ${count > 0 ? `${count}×` : "forever"}`;
}
