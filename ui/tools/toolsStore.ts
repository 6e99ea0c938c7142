// State of the tools panel; the tools bring their fields with them.
import { create } from "zustand";

export type ToolsState = Record<string, never>;

export const useToolsStore = create<ToolsState>()(() => ({}));
