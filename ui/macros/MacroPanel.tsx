// The side-bar list of macros: groups, rows, the editor and the row menu, drag
// to reorder, and one engine that runs the armed macros against the active
// session. Each panel has its own armed set; the list is shared.

import { useCallback, useEffect, useRef, useState, type DragEvent } from "react";
import { delete_macro, reorder_macros, save_macro } from "../bindings/commands";
import { on_serial_data } from "../bindings/events";
import type { Macro } from "../bindings/records";
import type { Payload } from "../session/sender";
import { MacroContextMenu } from "./MacroContextMenu";
import { MacroEditorDialog } from "./MacroEditorDialog";
import { MacroGroupHeader } from "./MacroGroupHeader";
import { MacroItem } from "./MacroItem";
import { useMacroStore } from "./macroStore";
import { duplicateMacro, groupMacros, groupNames, macroRunMode, macroSendData, moveMacro, withoutGroup } from "./macroCodec";
import { MacroEngine } from "./macroEngine";
import "./macros.css";

export interface MacroPanelProps {
  /** The main window has an active session and it is connected. */
  canSend: boolean;
  /** The active session's key while it is connected, else null. */
  activePortName: string | null;
  /**
   * The shell's send action: the decoded payload to the active session, echoed there as one
   * transmit line with `echoText` (the payload as typed). It reports its own failures.
   */
  onSend: (payload: Payload, echoText: string) => Promise<void>;
}

type EditorTarget = { macro: Macro | null } | null;
type MenuState = { x: number; y: number; macro: Macro } | null;

export function MacroPanel(props: MacroPanelProps) {
  const macros = useMacroStore((s) => s.macros);
  const load = useMacroStore((s) => s.load);
  const setMacros = useMacroStore((s) => s.setMacros);
  const [armed, setArmed] = useState<ReadonlySet<string>>(() => new Set());
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  const [editor, setEditor] = useState<EditorTarget>(null);
  const [menu, setMenu] = useState<MenuState>(null);
  const dragIndex = useRef<number | null>(null);

  // Timers and event callbacks read the props of the latest render.
  const latest = useRef(props);
  latest.current = props;

  const sendMacro = useCallback((macro: Macro) => {
    const { canSend, activePortName, onSend } = latest.current;
    if (!canSend || activePortName === null) return;
    void onSend(macroSendData(macro), macro.payload);
  }, []);

  const [engine] = useState(
    () =>
      new MacroEngine({
        canSend: () => latest.current.canSend && latest.current.activePortName !== null,
        activePort: () => latest.current.activePortName,
        macros: () => useMacroStore.getState().macros,
        send: (macro) => sendMacro(macro),
        changed: () => setArmed(new Set(engine.armed)),
      }),
  );

  useEffect(() => {
    void load();
    let stop: (() => void) | undefined;
    let gone = false;
    void on_serial_data((payload) => engine.receive(payload)).then(
      (unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      },
      () => undefined,
    );
    return () => {
      gone = true;
      stop?.();
      engine.dispose();
    };
  }, [engine, load]);

  useEffect(() => engine.connectionChanged(), [engine, props.canSend, props.activePortName]);
  useEffect(() => engine.keepOnly(macros), [engine, macros]);

  const act = (macro: Macro) => {
    if (macroRunMode(macro) === "manual") sendMacro(macro);
    else engine.toggle(macro);
  };

  const removeGroup = (group: string) => {
    const saves = macros.filter((m) => m.group === group).map((m) => save_macro(withoutGroup(m)));
    void Promise.allSettled(saves).then(load);
  };

  const toggleGroup = (group: string) =>
    setCollapsed((current) => {
      const next = new Set(current);
      if (!next.delete(group)) next.add(group);
      return next;
    });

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

  const dragOver = (event: DragEvent, index: number) => {
    event.preventDefault();
    const from = dragIndex.current;
    if (from === null || from === index) return;
    setMacros(moveMacro(useMacroStore.getState().macros, from, index));
    dragIndex.current = index;
  };

  const dragEnd = () => {
    dragIndex.current = null;
    // A failed reorder keeps the local order until the next reload.
    reorder_macros(useMacroStore.getState().macros.map((m) => m.id)).catch(() => undefined);
  };

  const rowKeys = stableRowKeys(macros);

  return (
    <div className="vx-macro-panel">
      <div className="vx-macro-header">
        <span className="vx-macro-heading">Macros</span>
        <button type="button" className="vx-macro-add" title="Add macro" onClick={() => setEditor({ macro: null })}>
          + Add
        </button>
      </div>
      {macros.length === 0 ? (
        <div className="vx-macro-empty">
          <div className="vx-macro-empty-icon">⌨</div>
          <div>No macros yet</div>
        </div>
      ) : (
        <div className="vx-macro-list">
          {groupMacros(macros).map((bucket) => (
            <div key={bucket.group ?? "\u0000ungrouped"} className="vx-macro-bucket">
              {bucket.group !== null && (
                <MacroGroupHeader
                  name={bucket.group}
                  collapsed={collapsed.has(bucket.group)}
                  onToggle={() => toggleGroup(bucket.group!)}
                  onRemove={() => removeGroup(bucket.group!)}
                />
              )}
              {!(bucket.group !== null && collapsed.has(bucket.group)) &&
                bucket.entries.map(({ macro, index }) => (
                  <MacroItem
                    key={rowKeys[index]}
                    macro={macro}
                    armed={armed.has(macro.id)}
                    canSend={props.canSend}
                    indented={bucket.group !== null}
                    onAction={() => act(macro)}
                    onContextMenu={(event) => {
                      event.preventDefault();
                      setMenu({ x: event.clientX, y: event.clientY, macro });
                    }}
                    onDragStart={(event) => {
                      dragIndex.current = index;
                      event.dataTransfer?.setData("text/plain", macro.id);
                    }}
                    onDragOver={(event) => dragOver(event, index)}
                    onDragEnd={dragEnd}
                  />
                ))}
            </div>
          ))}
        </div>
      )}
      {menu && (
        <MacroContextMenu
          x={menu.x}
          y={menu.y}
          onEdit={() => {
            setEditor({ macro: menu.macro });
            setMenu(null);
          }}
          onDuplicate={() => duplicate(menu.macro)}
          onDelete={() => remove(menu.macro)}
          onClose={closeMenu}
        />
      )}
      {editor && (
        <MacroEditorDialog
          macro={editor.macro}
          groups={groupNames(macros)}
          onSave={saveEdited}
          onClose={() => setEditor(null)}
        />
      )}
    </div>
  );
}

/** Keys that follow a macro when it moves (a row re-created mid-drag would end the drag); repeated ids get a suffix. */
function stableRowKeys(macros: readonly Macro[]): string[] {
  const seen = new Map<string, number>();
  return macros.map((m) => {
    const n = seen.get(m.id) ?? 0;
    seen.set(m.id, n + 1);
    return n === 0 ? m.id : `${m.id}#${n}`;
  });
}
