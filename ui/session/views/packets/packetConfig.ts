// The packet decoder's configuration: frame mode, frame types and their
// typed fields; stored as JSON and read back through the migration of older forms.

import { jsonSetting } from "../../../common/storage";
import { newRuleId } from "../../console/highlightRules";

export type PacketMode = "gap" | "delimiter" | "fixed";

export interface PacketField {
  id: string;
  name: string;
  offset: number;
  length: number;
  type: string;
}

export interface PacketType {
  id: string;
  name: string;
  color: string;
  /** Byte position of the match condition; -1 for none. */
  matchOffset: number;
  /** Hexadecimal text; blank for none. */
  matchValue: string;
  fields: PacketField[];
}

export interface PacketConfig {
  mode: PacketMode;
  gapMs: number;
  startByte: string;
  endByte: string;
  frameLength: number;
  types: PacketType[];
}

export const PACKET_CONFIG_SETTING = jsonSetting("serial_packet_config", parseStoredPacketConfig);

export const DEFAULT_PACKET_CONFIG: PacketConfig = {
  mode: "gap",
  gapMs: 10,
  startByte: "",
  endByte: "",
  frameLength: 8,
  types: [],
};

export const TYPE_PALETTE = ["#4ade80", "#38bdf8", "#f59e0b", "#c084fc", "#f87171", "#34d399", "#fb923c", "#a78bfa"] as const;
export const UNMATCHED_COLOR = "#6b7280";

export const PACKET_MODES: readonly { mode: PacketMode; label: string }[] = [
  { mode: "gap", label: "Gap" },
  { mode: "delimiter", label: "Delimiter" },
  { mode: "fixed", label: "Fixed" },
];

export interface PacketFieldTypeInfo {
  id: string;
  label: string;
  /** Width in bytes; null for text, whose width is the field's length. */
  width: number | null;
}

export const PACKET_FIELD_TYPES: readonly PacketFieldTypeInfo[] = [
  { id: "uint8", label: "uint8", width: 1 },
  { id: "int8", label: "int8", width: 1 },
  { id: "uint16_le", label: "uint16 LE", width: 2 },
  { id: "uint16_be", label: "uint16 BE", width: 2 },
  { id: "int16_le", label: "int16 LE", width: 2 },
  { id: "int16_be", label: "int16 BE", width: 2 },
  { id: "uint32_le", label: "uint32 LE", width: 4 },
  { id: "uint32_be", label: "uint32 BE", width: 4 },
  { id: "float32_le", label: "float32 LE", width: 4 },
  { id: "float32_be", label: "float32 BE", width: 4 },
  { id: "ascii", label: "ASCII", width: null },
];

/** Bytes a field covers: the type's width, or the field's own length for text and unknown types. */
export function fieldWidth(field: Pick<PacketField, "type" | "length">): number {
  return PACKET_FIELD_TYPES.find((t) => t.id === field.type)?.width ?? field.length;
}

/** A type without a usable condition matches every frame. */
export function isCatchAll(type: Pick<PacketType, "matchOffset" | "matchValue">): boolean {
  return type.matchOffset < 0 || type.matchValue.trim() === "";
}

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);
const text = (v: unknown, fallback: string) => (typeof v === "string" ? v : fallback);
const num = (v: unknown, fallback: number) => (typeof v === "number" && Number.isFinite(v) ? v : fallback);

// Values of the wrong kind, which this program never writes, fall back one by one.
function readField(v: Json): PacketField {
  return {
    id: text(v.id, newRuleId()),
    name: text(v.name, ""),
    offset: num(v.offset, 0),
    length: num(v.length, 1),
    type: text(v.type, "uint8"),
  };
}

function readFields(v: unknown): PacketField[] {
  return Array.isArray(v) ? v.filter(isObject).map(readField) : [];
}

function readType(v: Json, index: number): PacketType {
  return {
    id: text(v.id, newRuleId()),
    name: text(v.name, `Type ${index + 1}`),
    color: text(v.color, TYPE_PALETTE[index % TYPE_PALETTE.length]),
    matchOffset: num(v.matchOffset, -1),
    matchValue: text(v.matchValue, ""),
    fields: readFields(v.fields),
  };
}

/** The configuration from a stored object, older forms included. */
export function migratePacketConfig(stored: unknown): PacketConfig {
  if (!isObject(stored)) return { ...DEFAULT_PACKET_CONFIG, types: [] };
  let types: PacketType[];
  if (Array.isArray(stored.fields) && !("types" in stored)) {
    // Before frame types existed the fields belonged to the whole stream.
    const fields = readFields(stored.fields);
    types = fields.length > 0 ? [{ id: newRuleId(), name: "Default", color: "#4ade80", matchOffset: -1, matchValue: "", fields }] : [];
  } else {
    // readType keeps only the known keys, which drops the obsolete matchLength.
    types = Array.isArray(stored.types) ? stored.types.filter(isObject).map(readType) : [];
  }
  const mode = PACKET_MODES.some((m) => m.mode === stored.mode) ? (stored.mode as PacketMode) : DEFAULT_PACKET_CONFIG.mode;
  return {
    mode,
    gapMs: num(stored.gapMs, DEFAULT_PACKET_CONFIG.gapMs),
    startByte: text(stored.startByte, DEFAULT_PACKET_CONFIG.startByte),
    endByte: text(stored.endByte, DEFAULT_PACKET_CONFIG.endByte),
    frameLength: num(stored.frameLength, DEFAULT_PACKET_CONFIG.frameLength),
    types,
  };
}

/** The stored text of `serial_packet_config`; missing means an empty object, unreadable the defaults. */
export function parseStoredPacketConfig(stored: string | null): PacketConfig {
  if (stored === null) return migratePacketConfig({});
  try {
    return migratePacketConfig(JSON.parse(stored));
  } catch {
    return migratePacketConfig(null);
  }
}
