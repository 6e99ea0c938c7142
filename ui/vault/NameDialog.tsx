// A modal asking for a name: heading, text, one focused field and a row of buttons. Each way of
// leaving it (Enter, Escape, a click on the backdrop, a button) is handed the field's text.
import { useState } from "react";
import { MAX_NAME_UNITS } from "./vaultNames";

export interface NameDialogButton {
  label: string;
  tone?: "primary" | "danger";
  run: (value: string) => void;
}

export interface NameDialogProps {
  title: string;
  text: string;
  placeholder: string;
  initial: string;
  buttons: NameDialogButton[];
  onEnter: (value: string) => void;
  onEscape: (value: string) => void;
  /** A click outside the panel; nothing happens when absent. */
  onBackdrop?: (value: string) => void;
}

const TONE_CLASS = { primary: "vx-btn vx-btn-amber", danger: "vx-btn vx-btn-danger-text" } as const;

export function NameDialog(props: NameDialogProps) {
  const [value, setValue] = useState(props.initial);
  return (
    <div
      className="vx-modal-layer vx-modal-dim"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onBackdrop?.(value);
      }}
    >
      <div className="vx-modal vx-name-dialog" role="dialog" aria-modal="true" aria-label={props.title}>
        <h2 className="vx-modal-title">{props.title}</h2>
        <p className="vx-name-dialog-text">{props.text}</p>
        <input
          className="vx-name-dialog-field"
          autoFocus
          value={value}
          maxLength={MAX_NAME_UNITS}
          placeholder={props.placeholder}
          onChange={(e) => setValue(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              props.onEnter(value);
            } else if (e.key === "Escape") {
              e.preventDefault();
              props.onEscape(value);
            }
          }}
        />
        <div className="vx-name-dialog-buttons">
          {props.buttons.map((button) => (
            <button
              key={button.label}
              type="button"
              className={button.tone ? TONE_CLASS[button.tone] : "vx-btn"}
              onClick={() => button.run(value)}
            >
              {button.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
