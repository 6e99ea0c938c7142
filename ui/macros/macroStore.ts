// The user's macros as every panel sees them: the file's list, reloaded after
// every change, and replaced locally while a row is dragged.
import { create } from "zustand";
import { list_macros } from "../bindings/commands";
import type { Macro } from "../bindings/records";

export interface MacroState {
  macros: Macro[];
  /** Reads the file's list; a failure (no vault yet) leaves the list as it was. */
  load: () => Promise<void>;
  /** Replaces the list without a command (the order while dragging). */
  setMacros: (macros: Macro[]) => void;
}

export const useMacroStore = create<MacroState>()((set) => ({
  macros: [],
  load: async () => {
    try {
      set({ macros: await list_macros() });
    } catch {
      // Nothing to show before the vault is open; the next load tries again.
    }
  },
  setMacros: (macros) => set({ macros }),
}));
