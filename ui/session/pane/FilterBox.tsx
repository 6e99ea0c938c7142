// The line filter box: text, the ".*" regex toggle and the match counter.

import type { KeyboardEvent, ReactNode } from "react";
import type { FilterState } from "./paneViewState";

interface FilterBoxProps {
  filter: FilterState;
  onChange: (filter: FilterState) => void;
  /** "err", "—" or passing/all; shown while the text is not empty. */
  counter: string;
  invalid: boolean;
  /** Drawn between the regex toggle and the counter (the pane's rules button). */
  children?: ReactNode;
}

export function FilterBox({ filter, onChange, counter, invalid, children }: FilterBoxProps) {
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    onChange({ ...filter, text: "" });
    event.currentTarget.blur();
  };
  return (
    <div className="vx-filter">
      <label className={`vx-filter-box${invalid ? " vx-filter-invalid" : ""}`}>
        <span className="vx-filter-glyph">⌕</span>
        <input
          data-filter-box=""
          className="vx-filter-input"
          value={filter.text}
          placeholder="Filter…"
          spellCheck={false}
          aria-label="Filter lines"
          onChange={(event) => onChange({ ...filter, text: event.target.value })}
          onKeyDown={onKeyDown}
        />
        {filter.text !== "" && (
          <button type="button" className="vx-filter-clear" title="Clear filter" onClick={() => onChange({ ...filter, text: "" })}>
            ✕
          </button>
        )}
      </label>
      <button
        type="button"
        className={`vx-pane-button vx-filter-regex${filter.isRegex ? " vx-pane-button-on" : ""}`}
        title={filter.isRegex ? "Regex on — click for plain" : "Plain — click for regex"}
        onClick={() => onChange({ ...filter, isRegex: !filter.isRegex })}
      >
        .*
      </button>
      {children}
      {filter.text !== "" && (
        <span className={`vx-filter-counter${invalid ? " vx-filter-counter-err" : ""}`} data-testid="filter-counter">
          {counter}
        </span>
      )}
    </div>
  );
}
