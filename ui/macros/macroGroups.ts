// How the panel groups and reorders the list of macros.

import type { Macro } from "../bindings/records";
import { newMacroId } from "./macroModes";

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
