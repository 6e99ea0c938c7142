// One macro row: accent stripe, mode mark, label, payload, trigger or schedule
// text, and the action button that sends, arms or stops.

import type { DragEvent, MouseEvent } from "react";
import type { Macro } from "../bindings/records";
import { macroRunMode } from "./macroModes";
import { scheduleSummary } from "./macroSchedules";
import { triggerSummary } from "./macroTriggers";
import { accentColor } from "./macroColors";

export interface MacroItemProps {
  macro: Macro;
  armed: boolean;
  canSend: boolean;
  indented: boolean;
  /** Sends a Button macro, or arms or stops the others. */
  onAction: () => void;
  onContextMenu: (event: MouseEvent) => void;
  onDragStart: (event: DragEvent) => void;
  onDragOver: (event: DragEvent) => void;
  onDragEnd: () => void;
}

const MARKS = {
  triggered: { mark: "⚡", title: "Triggered macro — fires when pattern matches", arm: "Arm trigger" },
  scheduled: { mark: "⏱", title: "Scheduled macro — fires on an interval", arm: "Start schedule" },
} as const;

export function MacroItem(props: MacroItemProps) {
  const { macro, armed, canSend } = props;
  const mode = macroRunMode(macro);
  const accent = accentColor(macro);
  const stripe = accent ?? "var(--vellox-border)";
  const marks = mode === "manual" ? null : MARKS[mode];

  return (
    <div
      className="vx-macro-row"
      style={props.indented ? { marginLeft: 10 } : undefined}
      draggable
      onDragStart={props.onDragStart}
      onDragOver={props.onDragOver}
      onDragEnd={props.onDragEnd}
      onContextMenu={props.onContextMenu}
    >
      <span
        className="vx-macro-stripe"
        data-armed={armed || undefined}
        style={{ background: stripe, boxShadow: armed ? `0 0 6px ${stripe}` : undefined }}
      />
      <div className="vx-macro-texts">
        <div className="vx-macro-title">
          {marks && (
            <span className="vx-macro-mark" title={marks.title} style={{ opacity: armed ? 1 : 0.5 }}>
              {marks.mark}
            </span>
          )}
          <span className="vx-macro-label">{macro.label}</span>
        </div>
        {macro.payload !== "" && <div className="vx-macro-payload vx-macro-mono">{macro.payload}</div>}
        {mode === "triggered" && (macro.triggerPattern ?? "") !== "" && (
          <div className="vx-macro-detail vx-macro-mono">{triggerSummary(macro)}</div>
        )}
        {mode === "scheduled" && <div className="vx-macro-detail">{scheduleSummary(macro)}</div>}
      </div>
      <ActionButton mode={mode} armed={armed} canSend={canSend} armTitle={marks?.arm} onClick={props.onAction} />
    </div>
  );
}

function ActionButton(props: {
  mode: ReturnType<typeof macroRunMode>;
  armed: boolean;
  canSend: boolean;
  armTitle: string | undefined;
  onClick: () => void;
}) {
  const stop = props.mode !== "manual" && props.armed;
  const title = !props.canSend
    ? "No active connection"
    : props.mode === "manual"
      ? "Send macro"
      : stop
        ? "Stop"
        : props.armTitle;
  const face = stop ? "vx-macro-action vx-macro-action-stop" : props.canSend ? "vx-macro-action vx-macro-action-live" : "vx-macro-action";
  return (
    <button type="button" className={face} title={title} disabled={!props.canSend} onClick={props.onClick}>
      {stop ? "■" : "▶"}
    </button>
  );
}
