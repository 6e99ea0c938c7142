import type { MouseEvent } from "react";
import { NumberEntry } from "./NumberEntry";
import { isCatchAll, type PacketType } from "./packetConfig";
import { fieldCountText, matchChipText, matchOffsetEntry } from "./packetEditing";
import { PacketFieldList } from "./PacketFieldList";

export interface PacketTypeEditorProps {
  type: PacketType;
  index: number;
  open: boolean;
  onToggle: () => void;
  onChange: (type: PacketType) => void;
  onRemove: () => void;
}

// Clicks on the header's controls must not open or close the type.
const keepClosed = (e: MouseEvent) => e.stopPropagation();

/** One packet type: its colour, name and match condition, and its fields when open. */
export function PacketTypeEditor({ type, index, open, onToggle, onChange, onRemove }: PacketTypeEditorProps) {
  const catchAll = isCatchAll(type);
  return (
    <div className={`vx-packet-type-editor${catchAll ? " vx-packet-catch-all" : ""}`} data-testid="packet-type">
      <div className="vx-packet-type-head" onClick={onToggle}>
        <input
          type="color"
          className="vx-packet-color"
          title="Pick type color"
          value={type.color}
          onClick={keepClosed}
          onChange={(e) => onChange({ ...type, color: e.target.value })}
        />
        <input
          className="vx-packet-type-name"
          aria-label="Type name"
          placeholder={`Type ${index + 1}`}
          value={type.name}
          onClick={keepClosed}
          onChange={(e) => onChange({ ...type, name: e.target.value })}
        />
        {!open && (
          <span className="vx-packet-chip" style={{ color: type.color }}>
            {matchChipText(type)}
          </span>
        )}
        {!open && type.fields.length > 0 && <span className="vx-packet-count">{fieldCountText(type.fields.length)}</span>}
        <button
          type="button"
          className="vx-packet-remove"
          onClick={(e) => {
            keepClosed(e);
            onRemove();
          }}
        >
          ✕
        </button>
        <span className="vx-packet-chevron">{open ? "▲" : "▼"}</span>
      </div>
      {open && (
        <div className="vx-packet-type-body">
          <div className="vx-packet-label">
            Match conditions <span className="vx-packet-hint">(all must pass — leave blank to match everything)</span>
          </div>
          <div className="vx-packet-match">
            byte[
            <NumberEntry
              ariaLabel="Match offset"
              min={0}
              placeholder="—"
              value={type.matchOffset < 0 ? null : type.matchOffset}
              read={matchOffsetEntry}
              onChange={(matchOffset) => onChange({ ...type, matchOffset })}
            />
            ] =
            <input
              aria-label="Match value"
              placeholder="hex e.g. 2E"
              value={type.matchValue}
              onChange={(e) => onChange({ ...type, matchValue: e.target.value })}
            />
            {catchAll && <span className="vx-packet-hint">— matches every frame</span>}
          </div>
          <div className="vx-packet-label">Decoded fields</div>
          <PacketFieldList fields={type.fields} onChange={(fields) => onChange({ ...type, fields })} />
        </div>
      )}
    </div>
  );
}
