// What the editor dialog holds as typed, and the record it saves.

import type { Macro } from "../bindings/records";
import { parseLeadingInt } from "../common/storage";
import { macroPayloadMode, macroRunMode, newMacroId, type MacroPayloadMode, type MacroRunMode } from "./macroModes";
import { DEFAULT_INTERVAL_MS } from "./macroSchedules";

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
