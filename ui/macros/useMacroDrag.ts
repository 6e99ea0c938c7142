// Drag to reorder: the list is reordered in the store while the row moves, and
// the new order is saved once the drag ends (a failed save keeps the local
// order until the next reload).

import { useRef, type DragEvent } from "react";
import { reorder_macros } from "../bindings/commands";
import type { Macro } from "../bindings/records";
import { moveMacro } from "./macroGroups";
import { useMacroStore } from "./macroStore";

export function useMacroDrag() {
  const dragIndex = useRef<number | null>(null);

  const start = (event: DragEvent, macro: Macro, index: number) => {
    dragIndex.current = index;
    event.dataTransfer?.setData("text/plain", macro.id);
  };

  const over = (event: DragEvent, index: number) => {
    event.preventDefault();
    const from = dragIndex.current;
    if (from === null || from === index) return;
    const { macros, setMacros } = useMacroStore.getState();
    setMacros(moveMacro(macros, from, index));
    dragIndex.current = index;
  };

  const end = () => {
    dragIndex.current = null;
    reorder_macros(useMacroStore.getState().macros.map((m) => m.id)).catch(() => undefined);
  };

  return { start, over, end };
}

/** Keys that follow a macro when it moves (a row re-created mid-drag would end the drag); repeated ids get a suffix. */
export function stableRowKeys(macros: readonly Macro[]): string[] {
  const seen = new Map<string, number>();
  return macros.map((m) => {
    const n = seen.get(m.id) ?? 0;
    seen.set(m.id, n + 1);
    return n === 0 ? m.id : `${m.id}#${n}`;
  });
}
