// The macros of the macro panel.
import { create } from "zustand";
import type { Macro } from "../bindings/records";

export interface MacroState {
  macros: Macro[];
  setMacros: (macros: Macro[]) => void;
}

export const useMacroStore = create<MacroState>()((set) => ({
  macros: [],
  setMacros: (macros) => set({ macros }),
}));
