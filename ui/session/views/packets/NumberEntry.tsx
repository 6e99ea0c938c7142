// A number field that hands every keystroke's reading upwards at once while
// showing what is typed; it shows the stored value again once it loses focus.

import { useState } from "react";

export interface NumberEntryProps {
  /** Null shows an empty field. */
  value: number | null;
  /** Reads the typed text into the value to store. */
  read: (entry: string) => number;
  onChange: (value: number) => void;
  min: number;
  placeholder?: string;
  className?: string;
  ariaLabel?: string;
}

export function NumberEntry(props: NumberEntryProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = draft ?? (props.value === null ? "" : String(props.value));
  return (
    <input
      type="number"
      className={props.className}
      aria-label={props.ariaLabel}
      min={props.min}
      step={1}
      placeholder={props.placeholder}
      value={shown}
      onChange={(e) => {
        setDraft(e.target.value);
        props.onChange(props.read(e.target.value));
      }}
      onBlur={() => setDraft(null)}
    />
  );
}
