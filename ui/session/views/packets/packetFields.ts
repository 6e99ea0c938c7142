// Typing frames and decoding their fields into display texts.

import type { RawChunk } from "../../store/sessionTypes";
import { decodeFramesByGap, type ByteFrame, type CachedFrame } from "../gapFrames";
import { fieldWidth, isCatchAll, type PacketConfig, type PacketField, type PacketType } from "./packetConfig";
import { framingGapMs, packetCutter, readHexByteText, spanFrame, streamSpans, type StreamSpan } from "./packetFraming";
import { frameRowSource, StreamRows } from "../streamRows";

export interface DecodedField {
  name: string;
  value: string;
}

export interface DecodedPacket extends ByteFrame {
  matchedType: PacketType | null;
  decodedFields: DecodedField[];
  estimatedHeight: number;
}

/** Six significant digits; exponential form below 1e-6 and from 1e6 on; trailing zeros of the fixed form dropped. */
export function formatFloat32(value: number): string {
  if (!Number.isFinite(value)) return String(value);
  const text = value.toPrecision(6);
  if (text.includes("e") || !text.includes(".")) return text;
  return text.replace(/0+$/, "").replace(/\.$/, "");
}

// One scratch buffer for the float fields: decoding runs on one thread and never nests.
const scratch = new DataView(new ArrayBuffer(4));

/** The unsigned value of `width` bytes from `offset`, least or most significant byte first. */
function unsignedAt(frame: readonly number[], offset: number, width: number, littleEndian: boolean): number {
  let value = 0;
  for (let k = 0; k < width; k++) value = value * 256 + frame[littleEndian ? offset + width - 1 - k : offset + k];
  return value;
}

function float32At(frame: readonly number[], offset: number, littleEndian: boolean): number {
  for (let k = 0; k < 4; k++) scratch.setUint8(k, frame[offset + k]);
  return scratch.getFloat32(0, littleEndian);
}

export function decodeFieldValue(frame: readonly number[], field: Pick<PacketField, "offset" | "length" | "type">): string {
  const width = fieldWidth(field);
  const at = field.offset;
  if (width <= 0 || at < 0 || at + width > frame.length) return "?";
  const littleEndian = field.type.endsWith("_le");
  switch (field.type) {
    case "uint8":
    case "uint16_le":
    case "uint16_be":
    case "uint32_le":
    case "uint32_be":
      return String(unsignedAt(frame, at, width, littleEndian));
    case "int8":
    case "int16_le":
    case "int16_be": {
      const value = unsignedAt(frame, at, width, littleEndian);
      const half = 2 ** (8 * width - 1);
      return String(value >= half ? value - 2 * half : value);
    }
    case "float32_le":
    case "float32_be":
      return formatFloat32(float32At(frame, at, littleEndian));
    case "ascii": {
      let text = "";
      for (let k = at; k < at + width; k++) text += frame[k] >= 32 && frame[k] <= 126 ? String.fromCharCode(frame[k]) : ".";
      return text;
    }
    default:
      return "?";
  }
}

// A type's condition value, read once per type object.
const conditionValues = new WeakMap<PacketType, number | null>();

function conditionValue(type: PacketType): number | null {
  let value = conditionValues.get(type);
  if (value === undefined) {
    value = readHexByteText(type.matchValue);
    conditionValues.set(type, value);
  }
  return value;
}

/** The first type in order that is a catch-all or whose condition byte matches. */
export function matchPacketType(frame: readonly number[], types: readonly PacketType[]): PacketType | null {
  for (const type of types) {
    if (isCatchAll(type)) return type;
    if (type.matchOffset < frame.length && frame[type.matchOffset] === conditionValue(type)) return type;
  }
  return null;
}

/** The type's named fields that lie wholly inside the frame; the others are left out. */
export function decodePacketFields(frame: readonly number[], type: PacketType): DecodedField[] {
  const decoded: DecodedField[] = [];
  for (const field of type.fields) {
    const width = fieldWidth(field);
    if (field.name === "" || field.offset < 0 || width <= 0 || field.offset + width > frame.length) continue;
    decoded.push({ name: field.name, value: decodeFieldValue(frame, field) });
  }
  return decoded;
}

export function makeDecodedPacket(frame: ByteFrame, types: readonly PacketType[]): DecodedPacket {
  const matchedType = matchPacketType(frame.bytes, types);
  const decodedFields = matchedType ? decodePacketFields(frame.bytes, matchedType) : [];
  const rows = Math.max(1, Math.ceil(frame.bytes.length / 16));
  return { ...frame, matchedType, decodedFields, estimatedHeight: 28 + rows * 20 + decodedFields.length * 18 + 14 };
}

// Frames keep their decoding while their bytes and the types stay the same: frames cut by silence
// under their first chunk, frames cut from the byte stream under their first chunk and byte.
const decodedPackets = new WeakMap<RawChunk, CachedFrame<DecodedPacket>>();
const decodedStreamPackets = new WeakMap<RawChunk, Map<number, CachedFrame<DecodedPacket> & { lastEnd: number }>>();

function decodeStreamPackets(chunks: readonly RawChunk[], spans: readonly StreamSpan[], types: readonly PacketType[]): DecodedPacket[] {
  return spans.map((span) => {
    const first = chunks[span.from];
    const last = chunks[span.to];
    let held = decodedStreamPackets.get(first);
    const hit = held?.get(span.fromAt);
    if (hit && hit.last === last && hit.lastEnd === span.toEnd && hit.key === types) return hit.value;
    const value = makeDecodedPacket(spanFrame(chunks, span), types);
    if (!held) {
      held = new Map();
      decodedStreamPackets.set(first, held);
    }
    held.set(span.fromAt, { last, lastEnd: span.toEnd, key: types, value });
    return value;
  });
}

export function splitPackets(chunks: readonly RawChunk[], config: PacketConfig): DecodedPacket[] {
  if (chunks.length === 0) return [];
  const gapMs = framingGapMs(config);
  if (gapMs !== null) return decodeFramesByGap(chunks, gapMs, decodedPackets, config.types, (frame) => makeDecodedPacket(frame, config.types));
  return decodeStreamPackets(chunks, streamSpans(chunks, config) ?? [], config.types);
}

/** The packets of the chunks as they arrive, cut and typed by `config`. */
export const packetRows = (config: PacketConfig) =>
  new StreamRows(() => frameRowSource(packetCutter(config), (frame) => makeDecodedPacket(frame, config.types)));

/** The status line above the cards. */
export function packetStatusText(packets: readonly DecodedPacket[], chunkCount: number, config: PacketConfig): string {
  if (packets.length === 0) {
    return chunkCount === 0 ? "No data yet — frames will appear as bytes arrive." : "No frames — adjust frame mode settings.";
  }
  const count = packets.length;
  const frames = `${count} ${count === 1 ? "frame" : "frames"}`;
  const matched =
    config.types.length === 0
      ? "no types defined"
      : `${packets.filter((p) => p.matchedType !== null).length}/${count} matched`;
  return `${frames} · ${matched} · ${config.mode} mode`;
}
