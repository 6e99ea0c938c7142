// The side-bar list of macros: groups, rows, the editor and the row menu. The
// panel draws; its engine (useMacroEngine) runs the armed macros against the
// active session from the panel's own subscription to received data
// (useMacroTriggerFeed), and editing and drag to reorder live in their hooks.
// Each panel has its own armed set; the list is shared.

import { useState } from "react";
import type { Macro } from "../bindings/records";
import { MacroContextMenu } from "./MacroContextMenu";
import { MacroEditorDialog } from "./MacroEditorDialog";
import { MacroGroupHeader } from "./MacroGroupHeader";
import { MacroItem } from "./MacroItem";
import { useMacroStore } from "./macroStore";
import { groupMacros, groupNames } from "./macroGroups";
import { macroRunMode } from "./macroModes";
import { stableRowKeys, useMacroDrag } from "./useMacroDrag";
import { useMacroEditing } from "./useMacroEditing";
import { useMacroEngine, type MacroSendProps } from "./useMacroEngine";
import { useMacroTriggerFeed } from "./useMacroTriggerFeed";
import "./macros.css";

export type MacroPanelProps = MacroSendProps;

export function MacroPanel(props: MacroPanelProps) {
  const macros = useMacroStore((s) => s.macros);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  const { engine, armed, sendMacro } = useMacroEngine(props, macros);
  const editing = useMacroEditing(engine);
  const drag = useMacroDrag();

  useMacroTriggerFeed(engine);

  const act = (macro: Macro) => {
    if (macroRunMode(macro) === "manual") sendMacro(macro);
    else engine.toggle(macro);
  };

  const toggleGroup = (group: string) =>
    setCollapsed((current) => {
      const next = new Set(current);
      if (!next.delete(group)) next.add(group);
      return next;
    });

  const rowKeys = stableRowKeys(macros);
  const { menu, editor } = editing;

  return (
    <div className="vx-macro-panel">
      <div className="vx-macro-header">
        <span className="vx-macro-heading">Macros</span>
        <button type="button" className="vx-macro-add" title="Add macro" onClick={() => editing.setEditor({ macro: null })}>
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
                  onRemove={() => editing.removeGroup(bucket.group!)}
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
                      editing.setMenu({ x: event.clientX, y: event.clientY, macro });
                    }}
                    onDragStart={(event) => drag.start(event, macro, index)}
                    onDragOver={(event) => drag.over(event, index)}
                    onDragEnd={drag.end}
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
            editing.setEditor({ macro: menu.macro });
            editing.setMenu(null);
          }}
          onDuplicate={() => editing.duplicate(menu.macro)}
          onDelete={() => editing.remove(menu.macro)}
          onClose={editing.closeMenu}
        />
      )}
      {editor && (
        <MacroEditorDialog
          macro={editor.macro}
          groups={groupNames(macros)}
          onSave={editing.saveEdited}
          onClose={() => editing.setEditor(null)}
        />
      )}
    </div>
  );
}
