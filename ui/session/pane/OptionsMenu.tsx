// The pane's "⋯" options menu.

import { useEffect, useRef, type ReactNode } from "react";
import { LINE_ENDING_OPTIONS } from "../input/inputEncoding";
import type { InputMode } from "../input/inputMode";
import type { PaneOptions } from "./paneViewState";

interface OptionsMenuProps {
  onClose: () => void;
  isLive: boolean;
  isConnected: boolean;
  narrow: boolean;
  hasFolder: boolean;
  showNotes: boolean;
  showComments: boolean;
  /** Comments loaded for the session; shown after the entry's name while there are any. */
  commentCount: number;
  onNotesToggle: () => void;
  onCommentsToggle: () => void;
  inputMode: InputMode;
  onInputModeChange: (mode: InputMode) => void;
  onPopOut?: () => void;
  options: PaneOptions;
  onOptionsChange: (options: PaneOptions) => void;
  lineEnding: string;
  onLineEndingChange: (value: string) => void;
  onClearScreen: () => void;
  onClearBuffer: () => void;
  onResetPort: () => void;
  onSendBreak: () => void;
}

function Entry(props: { children: ReactNode; onClick: () => void; className?: string; disabled?: boolean; trailing?: ReactNode }) {
  return (
    <button
      type="button"
      role="menuitem"
      className={`vx-menu-entry${props.className ? ` ${props.className}` : ""}`}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      <span>{props.children}</span>
      {props.trailing !== undefined && <span className="vx-menu-trailing">{props.trailing}</span>}
    </button>
  );
}

export function OptionsMenu(props: OptionsMenuProps) {
  const { onClose, options } = props;
  const rootRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onDown = (event: MouseEvent) => {
      const target = event.target as Node;
      // The "⋯" button toggles the menu itself.
      if (rootRef.current?.contains(target) || (target instanceof Element && target.closest("[data-options-toggle]"))) return;
      onClose();
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [onClose]);

  const then = (action: () => void) => () => {
    action();
    onClose();
  };
  const toggle = (key: keyof PaneOptions, label: string) => (
    <Entry onClick={() => props.onOptionsChange({ ...options, [key]: !options[key] })} trailing={options[key] ? "on" : "off"}>
      {label}
    </Entry>
  );

  return (
    <div className="vx-menu" role="menu" ref={rootRef}>
      <Entry
        className={props.hasFolder ? undefined : "vx-menu-inert"}
        onClick={props.hasFolder ? then(props.onNotesToggle) : () => {}}
        trailing={props.showNotes ? "open" : "off"}
      >
        Notes
      </Entry>
      <Entry
        className={props.hasFolder ? undefined : "vx-menu-inert"}
        onClick={props.hasFolder ? then(props.onCommentsToggle) : () => {}}
        trailing={props.showComments ? "open" : "off"}
      >
        {props.commentCount > 0 ? `Comments (${props.commentCount})` : "Comments"}
      </Entry>
      {props.narrow && props.isLive && (
        <div className="vx-menu-row">
          <span>Input Mode</span>
          {(["line", "raw"] as const).map((mode) => (
            <button
              key={mode}
              type="button"
              className={`vx-pane-button${props.inputMode === mode ? " vx-pane-button-on" : ""}`}
              disabled={!props.isConnected}
              onClick={then(() => props.onInputModeChange(mode))}
            >
              {mode === "line" ? "Line" : "Raw"}
            </button>
          ))}
        </div>
      )}
      {props.narrow && props.onPopOut && <Entry onClick={then(props.onPopOut)}>⧉ Pop out</Entry>}
      <div className="vx-menu-sep" />
      {toggle("autoScroll", "Autoscroll")}
      {toggle("showTimestamps", "Timestamps")}
      {toggle("showAnsi", "ANSI colors")}
      {props.isLive && toggle("localEcho", "Local Echo")}
      <div className="vx-menu-sep" />
      <Entry onClick={then(props.onClearScreen)}>Clear Screen</Entry>
      <Entry className="vx-menu-danger" onClick={then(props.onClearBuffer)}>
        Clear Buffer
      </Entry>
      {props.isLive && (
        <Entry className="vx-menu-warn" onClick={then(props.onResetPort)}>
          Reset Port
        </Entry>
      )}
      {props.isLive && (
        <>
          <div className="vx-menu-sep" />
          <div className="vx-menu-row">
            <span>Line ending</span>
            {LINE_ENDING_OPTIONS.map((option) => (
              <button
                key={option.label}
                type="button"
                className={`vx-pane-button${props.lineEnding === option.value ? " vx-pane-button-on" : ""}`}
                onClick={() => props.onLineEndingChange(option.value)}
              >
                {option.label}
              </button>
            ))}
          </div>
          <Entry className="vx-menu-warn" disabled={!props.isConnected} onClick={then(props.onSendBreak)}>
            Send BREAK
          </Entry>
        </>
      )}
    </div>
  );
}
