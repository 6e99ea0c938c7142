// The pane's "⋯" options menu.

import { useEffect, useRef, type ReactNode } from "react";
import { LINE_ENDING_OPTIONS } from "../input/inputEncoding";
import { clearBuffer, resetPort, sendBreak } from "../sessionActions";
import type { PaneHeaderParts } from "./paneParts";
import { chooseInputMode, usePanePut, usePaneView, type PaneOptions } from "./paneViewState";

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

/** The menu of the header's pane: its choices come from the pane's store, the session's state from `parts`. */
export function OptionsMenu({ parts }: { parts: PaneHeaderParts }) {
  const { sessionKey, isLive, isConnected, narrow, hasFolder } = parts;
  const options = usePaneView("options");
  const inputMode = usePaneView("inputMode");
  const lineEnding = usePaneView("lineEnding");
  const put = usePanePut();
  const rootRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onDown = (event: MouseEvent) => {
      const target = event.target as Node;
      // The "⋯" button toggles the menu itself.
      if (rootRef.current?.contains(target) || (target instanceof Element && target.closest("[data-options-toggle]"))) return;
      put("menuOpen", false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [put]);

  const then = (action: () => void) => () => {
    action();
    put("menuOpen", false);
  };
  // The buffer starts again at line 0, so the pane's Clear Screen mark does too.
  const emptyBuffer = () => {
    clearBuffer(sessionKey);
    put("screenMarks", (marks) => new Map(marks).set(parts.markKey, 0));
  };
  const toggle = (key: keyof PaneOptions, label: string) => (
    <Entry onClick={() => put("options", { ...options, [key]: !options[key] })} trailing={options[key] ? "on" : "off"}>
      {label}
    </Entry>
  );

  return (
    <div className="vx-menu" role="menu" ref={rootRef}>
      <Entry
        className={hasFolder ? undefined : "vx-menu-inert"}
        onClick={hasFolder ? then(parts.onNotesToggle) : () => {}}
        trailing={parts.showNotes ? "open" : "off"}
      >
        Notes
      </Entry>
      <Entry
        className={hasFolder ? undefined : "vx-menu-inert"}
        onClick={hasFolder ? then(parts.onCommentsToggle) : () => {}}
        trailing={parts.showComments ? "open" : "off"}
      >
        {parts.commentCount > 0 ? `Comments (${parts.commentCount})` : "Comments"}
      </Entry>
      {narrow && isLive && (
        <div className="vx-menu-row">
          <span>Input Mode</span>
          {(["line", "raw"] as const).map((mode) => (
            <button
              key={mode}
              type="button"
              className={`vx-pane-button${inputMode === mode ? " vx-pane-button-on" : ""}`}
              disabled={!isConnected}
              onClick={then(() => chooseInputMode(put, mode))}
            >
              {mode === "line" ? "Line" : "Raw"}
            </button>
          ))}
        </div>
      )}
      {narrow && parts.onPopOut && <Entry onClick={then(parts.onPopOut)}>⧉ Pop out</Entry>}
      <div className="vx-menu-sep" />
      {toggle("autoScroll", "Autoscroll")}
      {toggle("showTimestamps", "Timestamps")}
      {toggle("showAnsi", "ANSI colors")}
      {isLive && toggle("localEcho", "Local Echo")}
      <div className="vx-menu-sep" />
      <Entry onClick={then(parts.clearScreen)}>Clear Screen</Entry>
      <Entry className="vx-menu-danger" onClick={then(emptyBuffer)}>
        Clear Buffer
      </Entry>
      {isLive && (
        <Entry className="vx-menu-warn" onClick={then(() => void resetPort(sessionKey))}>
          Reset Port
        </Entry>
      )}
      {isLive && (
        <>
          <div className="vx-menu-sep" />
          <div className="vx-menu-row">
            <span>Line ending</span>
            {LINE_ENDING_OPTIONS.map((option) => (
              <button
                key={option.label}
                type="button"
                className={`vx-pane-button${lineEnding === option.value ? " vx-pane-button-on" : ""}`}
                onClick={() => put("lineEnding", option.value)}
              >
                {option.label}
              </button>
            ))}
          </div>
          <Entry className="vx-menu-warn" disabled={!isConnected} onClick={then(() => void sendBreak(sessionKey))}>
            Send BREAK
          </Entry>
        </>
      )}
    </div>
  );
}
