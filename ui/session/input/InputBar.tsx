// The one-line send box of a live session's console: text with a line
// ending, hex bytes, Ctrl+C/D/Z, and a history of the last 50 sends.

import { memo, useRef, useState, type KeyboardEvent } from "react";
import { showError } from "../../common/windowError";
import { sendPayload, SendCutShort } from "../sender";
import {
  controlKeySend,
  historyNewer,
  historyOlder,
  lineEndingLabel,
  nextLineEnding,
  planSend,
  pushHistory,
  unsentRest,
} from "./inputEncoding";
import "./inputBar.css";

export interface InputBarProps {
  portName: string;
  disabled: boolean;
  lineEnding: string;
  onLineEndingChange: (value: string) => void;
  hexMode: boolean;
  onHexModeChange: (on: boolean) => void;
}

function InputBarView(props: InputBarProps) {
  const { portName } = props;
  const [text, setText] = useState("");
  const [history, setHistory] = useState<string[]>([]);
  const [position, setPosition] = useState(-1);
  const [invalid, setInvalid] = useState(false);
  const fieldRef = useRef<HTMLInputElement>(null);

  const send = async () => {
    const plan = planSend(text, props.hexMode, props.lineEnding);
    if (plan.kind === "nothing") return;
    if (plan.kind === "invalid") {
      setInvalid(true);
      return;
    }
    setInvalid(false);
    let rest = { text: "", hexMode: props.hexMode };
    try {
      await sendPayload(portName, plan);
    } catch (error) {
      if (!(error instanceof SendCutShort)) {
        console.error("send error", error);
        return;
      }
      // The device has the part that went out (it is shown and recorded): sending the whole text
      // again would repeat it, so the field keeps exactly what did not go out (as hex bytes when no
      // typed text spells it), and the window says so.
      showError(error.message);
      rest = unsentRest(plan, error.sent);
    }
    setHistory((h) => pushHistory(h, plan.echo));
    setText(rest.text);
    if (rest.hexMode !== props.hexMode) props.onHexModeChange(rest.hexMode);
    setPosition(-1);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const control = controlKeySend(event);
    if (control) {
      event.preventDefault();
      sendPayload(portName, { kind: "bytes", bytes: control.bytes }).catch((error: unknown) =>
        console.error("send error", error),
      );
      return;
    }
    const step =
      event.key === "ArrowUp" ? historyOlder(history, position) : event.key === "ArrowDown" ? historyNewer(history, position) : null;
    if (step) {
      event.preventDefault();
      setPosition(step.position);
      setText(step.text);
    } else if (event.key === "Enter") {
      event.preventDefault();
      void send();
    } else if (event.key === "Escape") {
      event.preventDefault();
      setText("");
      setPosition(-1);
    }
  };

  return (
    <div className="vx-inputbar" onClick={() => fieldRef.current?.focus()}>
      <span className="vx-inputbar-prompt">›</span>
      <input
        ref={fieldRef}
        className={`vx-inputbar-field${invalid ? " vx-inputbar-invalid" : ""}`}
        value={text}
        disabled={props.disabled}
        spellCheck={false}
        autoComplete="off"
        aria-label="Send to device"
        aria-invalid={invalid}
        placeholder={props.hexMode ? "Hex bytes e.g. 03 0A FF" : "Type a command — Enter to send, Esc to clear"}
        onChange={(event) => {
          setText(event.target.value);
          setInvalid(false);
        }}
        onKeyDown={onKeyDown}
      />
      <button
        type="button"
        className={`vx-inputbar-button${props.hexMode ? " vx-inputbar-hex-on" : ""}`}
        title={props.hexMode ? "Hex mode — click for text" : "Text mode — click for hex"}
        onClick={() => {
          props.onHexModeChange(!props.hexMode);
          setInvalid(false);
        }}
      >
        HEX
      </button>
      {!props.hexMode && (
        <button
          type="button"
          className="vx-inputbar-button"
          title="Click to cycle line ending"
          onClick={() => props.onLineEndingChange(nextLineEnding(props.lineEnding))}
        >
          {lineEndingLabel(props.lineEnding)}
        </button>
      )}
    </div>
  );
}

// Drawn again only when its own props change, not on every fold of the console above it.
export const InputBar = memo(InputBarView);
