import { NumberEntry } from "./NumberEntry";
import { PACKET_FIELD_TYPES, type PacketField } from "./packetConfig";
import { atLeastOneEntry, newPacketField, offsetEntry, withFieldType } from "./packetEditing";

export interface PacketFieldListProps {
  fields: readonly PacketField[];
  onChange: (fields: PacketField[]) => void;
}

function FieldRow({ field, onChange, onRemove }: { field: PacketField; onChange: (f: PacketField) => void; onRemove: () => void }) {
  const width = PACKET_FIELD_TYPES.find((t) => t.id === field.type)?.width;
  return (
    <div className="vx-packet-field-row" data-testid="packet-field">
      <input placeholder="name" aria-label="Field name" value={field.name} onChange={(e) => onChange({ ...field, name: e.target.value })} />
      <NumberEntry ariaLabel="Field offset" min={0} value={field.offset} read={offsetEntry} onChange={(offset) => onChange({ ...field, offset })} />
      <select aria-label="Field type" value={field.type} onChange={(e) => onChange(withFieldType(field, e.target.value))}>
        {PACKET_FIELD_TYPES.map((t) => (
          <option key={t.id} value={t.id}>
            {t.label}
          </option>
        ))}
      </select>
      {typeof width === "number" ? (
        <span className="vx-packet-width" aria-label="Field length">
          {width}B
        </span>
      ) : (
        <NumberEntry ariaLabel="Field length" min={1} value={field.length} read={atLeastOneEntry} onChange={(length) => onChange({ ...field, length })} />
      )}
      <button type="button" className="vx-packet-remove" onClick={onRemove}>
        ✕
      </button>
    </div>
  );
}

/** The typed fields of one packet type. */
export function PacketFieldList({ fields, onChange }: PacketFieldListProps) {
  const replace = (i: number, f: PacketField) => onChange(fields.map((old, j) => (j === i ? f : old)));
  return (
    <div className="vx-packet-field-list">
      {fields.length > 0 && (
        <div className="vx-packet-field-row vx-packet-field-header">
          <span>Name</span>
          <span>Offset</span>
          <span>Type</span>
          <span>Len</span>
          <span />
        </div>
      )}
      {fields.map((f, i) => (
        <FieldRow key={f.id} field={f} onChange={(next) => replace(i, next)} onRemove={() => onChange(fields.filter((_, j) => j !== i))} />
      ))}
      <button type="button" className="vx-packet-add" onClick={() => onChange([...fields, newPacketField()])}>
        + Add field
      </button>
    </div>
  );
}
