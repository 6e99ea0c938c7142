// What the panel's editor dialog and row menu do to the saved list: save an
// edited macro, duplicate, delete (disarming it first) and ungroup a group.
// Every change reloads the list from the file; a failed change leaves it as it
// was (a failed save keeps the dialog open with what was typed).

import { useCallback, useState } from "react";
import { delete_macro, save_macro } from "../bindings/commands";
import type { Macro } from "../bindings/records";
import type { MacroEngine } from "./macroEngine";
import { duplicateMacro, withoutGroup } from "./macroGroups";
import { useMacroStore } from "./macroStore";

/** The dialog's macro: null while adding one. */
export type EditorTarget = { macro: Macro | null } | null;
export type MenuState = { x: number; y: number; macro: Macro } | null;

export function useMacroEditing(engine: MacroEngine) {
  const load = useMacroStore((s) => s.load);
  const [editor, setEditor] = useState<EditorTarget>(null);
  const [menu, setMenu] = useState<MenuState>(null);

  const closeMenu = useCallback(() => setMenu(null), []);

  const saveEdited = (macro: Macro) => {
    save_macro(macro)
      .then(load)
      .then(() => setEditor(null))
      .catch(() => undefined); // the dialog stays open with what was typed
  };

  const duplicate = (macro: Macro) => {
    setMenu(null);
    save_macro(duplicateMacro(macro))
      .then(load)
      .catch(() => undefined);
  };

  const remove = (macro: Macro) => {
    setMenu(null);
    engine.disarm(macro.id);
    delete_macro(macro.id)
      .then(load)
      .catch(() => undefined);
  };

  const removeGroup = (group: string) => {
    const macros = useMacroStore.getState().macros;
    const saves = macros.filter((m) => m.group === group).map((m) => save_macro(withoutGroup(m)));
    void Promise.allSettled(saves).then(load);
  };

  return { editor, setEditor, menu, setMenu, closeMenu, saveEdited, duplicate, remove, removeGroup };
}
