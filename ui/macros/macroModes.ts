// What a macro is: its run mode, its payload mode and its id.

import type { Macro } from "../bindings/records";

export type MacroRunMode = "manual" | "triggered" | "scheduled";
export type MacroPayloadMode = "text" | "hex";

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
