import { useState } from "react";
import type { PacketType } from "./packetConfig";
import { newPacketType } from "./packetEditing";
import { PacketTypeEditor } from "./PacketTypeEditor";

export interface PacketTypeListProps {
  types: readonly PacketType[];
  onChange: (types: PacketType[]) => void;
}

/** The frame types in matching order; which are open is kept while the list is shown. */
export function PacketTypeList({ types, onChange }: PacketTypeListProps) {
  const [openIds, setOpenIds] = useState<ReadonlySet<string>>(() => new Set());
  const toggle = (id: string) =>
    setOpenIds((was) => {
      const next = new Set(was);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const add = () => {
    const type = newPacketType(types);
    setOpenIds((was) => new Set(was).add(type.id));
    onChange([...types, type]);
  };
  return (
    <div className="vx-packet-type-list">
      <div className="vx-packet-label">
        Packet types{" "}
        <span className="vx-packet-hint">
          — each frame is tested against types in order; the first type whose conditions all pass is used. Types with no conditions are catch-alls
          and match everything.
        </span>
      </div>
      {types.length === 0 && <div className="vx-packet-hint">No types defined — all frames shown as raw hex.</div>}
      {types.map((t, i) => (
        <PacketTypeEditor
          key={t.id}
          type={t}
          index={i}
          open={openIds.has(t.id)}
          onToggle={() => toggle(t.id)}
          onChange={(next) => onChange(types.map((old, j) => (j === i ? next : old)))}
          onRemove={() => onChange(types.filter((_, j) => j !== i))}
        />
      ))}
      <button type="button" className="vx-packet-add" onClick={add}>
        + Add packet type
      </button>
    </div>
  );
}
