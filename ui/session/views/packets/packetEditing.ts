// The settings editor's rules: number entries, new types and fields, and
// what a change of field type does to its length.

import { newRuleId } from "../../console/highlightRules";
import { isCatchAll, PACKET_FIELD_TYPES, TYPE_PALETTE, type PacketField, type PacketType } from "./packetConfig";

/** The leading whole number of a typed entry, or null when there is none. */
export function leadingWholeNumber(entry: string): number | null {
  const match = /^\s*([+-]?\d+)/.exec(entry);
  return match ? Number.parseInt(match[1], 10) : null;
}

/** Gap threshold: at least 1; 10 for an empty, zero or unreadable entry. */
export function gapEntry(entry: string): number {
  const n = leadingWholeNumber(entry);
  return n === null || n === 0 ? 10 : Math.max(1, n);
}

/** Frame length, field length: at least 1; 1 for an empty or unreadable entry. */
export function atLeastOneEntry(entry: string): number {
  return Math.max(1, leadingWholeNumber(entry) ?? 1);
}

/** Field offset: at least 0; 0 for an unreadable entry. */
export function offsetEntry(entry: string): number {
  return Math.max(0, leadingWholeNumber(entry) ?? 0);
}

/** Match offset: an emptied entry removes the condition (-1). */
export function matchOffsetEntry(entry: string): number {
  return entry.trim() === "" ? -1 : offsetEntry(entry);
}

export function newPacketType(types: readonly PacketType[], id = newRuleId()): PacketType {
  return {
    id,
    name: `Type ${types.length + 1}`,
    color: TYPE_PALETTE[types.length % TYPE_PALETTE.length],
    matchOffset: -1,
    matchValue: "",
    fields: [],
  };
}

export function newPacketField(id = newRuleId()): PacketField {
  return { id, name: "", offset: 0, length: 1, type: "uint8" };
}

/** A fixed-width type sets the length to its width; text keeps the current length. */
export function withFieldType(field: PacketField, type: string): PacketField {
  const info = PACKET_FIELD_TYPES.find((t) => t.id === type);
  return { ...field, type, length: info?.width ?? field.length };
}

/** The chip of a closed type: "catch-all" or "byte[2]=0x2E". */
export function matchChipText(type: PacketType): string {
  if (isCatchAll(type)) return "catch-all";
  const value = type.matchValue.trim().replace(/^0x/i, "").toUpperCase();
  return `byte[${type.matchOffset}]=0x${value}`;
}

export function fieldCountText(count: number): string {
  return `${count} ${count === 1 ? "field" : "fields"}`;
}
