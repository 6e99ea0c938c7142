// The "Input Mode" button and its menu: line mode (the input bar) or raw
// mode (every keystroke sent at once).

import { useEffect, useRef, useState } from "react";
import type { InputMode } from "./inputMode";
import "./inputBar.css";

export const INPUT_MODE_OPTIONS: ReadonlyArray<{ id: InputMode; label: string; description: string }> = [
  {
    id: "line",
    label: "Line mode",
    description: "Type a command, press Enter to send. Esc clears your input. Best for most embedded devices and AT commands.",
  },
  {
    id: "raw",
    label: "Raw mode",
    description:
      "Every keystroke is sent immediately as a byte. Escape, arrow keys, Tab, Ctrl combos all sent as-is. Best for Linux shells, MicroPython REPLs, and VT100 terminals.",
  },
];

interface InputModePickerProps {
  mode: InputMode;
  onChange: (mode: InputMode) => void;
  disabled: boolean;
}

export function InputModePicker({ mode, onChange, disabled }: InputModePickerProps) {
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  return (
    <div className="vx-modepicker" ref={rootRef}>
      <button
        type="button"
        className={`vx-pane-button${mode === "raw" ? " vx-modepicker-raw" : ""}`}
        title={mode === "raw" ? "Input Mode: Raw — every keystroke sent immediately" : "Input Mode: Line — Enter to send"}
        disabled={disabled}
        onClick={() => setOpen((o) => !o)}
      >
        Input Mode
      </button>
      {open && (
        <div className="vx-modepicker-menu" role="menu">
          <div className="vx-modepicker-heading">Input Mode</div>
          {INPUT_MODE_OPTIONS.map((option) => (
            <button
              key={option.id}
              type="button"
              role="menuitemradio"
              aria-checked={option.id === mode}
              className={`vx-modepicker-entry${option.id === mode ? ` vx-modepicker-current-${option.id}` : ""}`}
              onClick={() => {
                onChange(option.id);
                setOpen(false);
              }}
            >
              <span className="vx-modepicker-dot">●</span>
              <span className="vx-modepicker-label">{option.label}</span>
              <span className="vx-modepicker-description">{option.description}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
