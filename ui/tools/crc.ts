// CRC of any width from 1 to 32 bits with the usual parameters (polynomial,
// initial value, input and output reflection, final XOR), the catalogue
// presets the calculator offers, and the parsing of typed parameters and input.
// All register arithmetic stays on unsigned 32-bit values (`>>> 0`).

import { bytesToHex, formatHex, hexPairsToBytes, isHexDigits } from "../common/hex";
import { parseLeadingInt } from "../common/storage";

export interface CrcParams {
  width: number;
  /** Normal (unreflected) form; bits at and above `width` are ignored. */
  poly: number;
  init: number;
  refIn: boolean;
  refOut: boolean;
  xorOut: number;
}

export interface CrcPreset extends CrcParams {
  label: string;
  /** The CRC of the ASCII text "123456789". */
  check: number;
}

export const CRC_CHECK_INPUT = "123456789";
export const CUSTOM_PRESET_LABEL = "Custom";
export const INVALID_PARAMETERS = "Invalid parameters";

export const CRC_PRESETS: readonly CrcPreset[] = [
  { label: "CRC-8", width: 8, poly: 0x07, init: 0x00, refIn: false, refOut: false, xorOut: 0x00, check: 0xf4 },
  { label: "CRC-8/CDMA2000", width: 8, poly: 0x9b, init: 0xff, refIn: false, refOut: false, xorOut: 0x00, check: 0xda },
  { label: "CRC-8/MAXIM (1-Wire)", width: 8, poly: 0x31, init: 0x00, refIn: true, refOut: true, xorOut: 0x00, check: 0xa1 },
  { label: "CRC-8/SAE-J1850", width: 8, poly: 0x1d, init: 0xff, refIn: false, refOut: false, xorOut: 0xff, check: 0x4b },
  { label: "CRC-16/Modbus", width: 16, poly: 0x8005, init: 0xffff, refIn: true, refOut: true, xorOut: 0x0000, check: 0x4b37 },
  { label: "CRC-16/CCITT-FALSE", width: 16, poly: 0x1021, init: 0xffff, refIn: false, refOut: false, xorOut: 0x0000, check: 0x29b1 },
  { label: "CRC-16/XMODEM", width: 16, poly: 0x1021, init: 0x0000, refIn: false, refOut: false, xorOut: 0x0000, check: 0x31c3 },
  { label: "CRC-16/USB", width: 16, poly: 0x8005, init: 0xffff, refIn: true, refOut: true, xorOut: 0xffff, check: 0xb4c8 },
  { label: "CRC-16/DNP", width: 16, poly: 0x3d65, init: 0x0000, refIn: true, refOut: true, xorOut: 0xffff, check: 0xea82 },
  { label: "CRC-16/IBM (ARC)", width: 16, poly: 0x8005, init: 0x0000, refIn: true, refOut: true, xorOut: 0x0000, check: 0xbb3d },
  { label: "CRC-32", width: 32, poly: 0x04c11db7, init: 0xffffffff, refIn: true, refOut: true, xorOut: 0xffffffff, check: 0xcbf43926 },
  {
    label: "CRC-32C (Castagnoli)",
    width: 32,
    poly: 0x1edc6f41,
    init: 0xffffffff,
    refIn: true,
    refOut: true,
    xorOut: 0xffffffff,
    check: 0xe3069283,
  },
  { label: "CRC-32/BZIP2", width: 32, poly: 0x04c11db7, init: 0xffffffff, refIn: false, refOut: false, xorOut: 0xffffffff, check: 0xfc891918 },
];

/** Menu position of the default preset, "CRC-16/Modbus". */
export const DEFAULT_PRESET_INDEX = 4;

/** The labels of the drop-down list: the presets, then "Custom". */
export const CRC_MENU_LABELS: readonly string[] = [...CRC_PRESETS.map((p) => p.label), CUSTOM_PRESET_LABEL];

/** 2^width − 1 as an unsigned value; `1 << 32` would wrap to 1. */
export function crcMask(width: number): number {
  return width >= 32 ? 0xffffffff : (2 ** width - 1) >>> 0;
}

/** The low `width` bits of `value` in reverse order (bit 0 ↔ bit width − 1). */
export function reflectBits(value: number, width: number): number {
  let reflected = 0;
  for (let bit = 0; bit < width; bit++) {
    if ((value >>> bit) & 1) reflected = (reflected | (1 << (width - 1 - bit))) >>> 0;
  }
  return reflected;
}

export function computeCrc(bytes: Uint8Array, params: CrcParams): number {
  const { width, refIn, refOut } = params;
  const mask = crcMask(width);
  let register = (params.init & mask) >>> 0;
  if (refIn) {
    const reflectedPoly = reflectBits(params.poly, width);
    for (const byte of bytes) {
      register = (register ^ byte) >>> 0;
      for (let i = 0; i < 8; i++) {
        register = register & 1 ? ((register >>> 1) ^ reflectedPoly) >>> 0 : register >>> 1;
      }
    }
    if (!refOut) register = reflectBits(register, width);
  } else {
    // Bit by bit, so that widths below 8 need no special case.
    const poly = (params.poly & mask) >>> 0;
    for (const byte of bytes) {
      for (let bit = 7; bit >= 0; bit--) {
        const feedback = ((register >>> (width - 1)) ^ (byte >>> bit)) & 1;
        register = ((register << 1) & mask) >>> 0;
        if (feedback) register = (register ^ poly) >>> 0;
      }
    }
    if (refOut) register = reflectBits(register, width);
  }
  return ((register ^ params.xorOut) & mask) >>> 0;
}

export function checkValue(params: CrcParams): number {
  return computeCrc(new TextEncoder().encode(CRC_CHECK_INPUT), params);
}

/** "0x" and upper-case hexadecimal digits, one per started nibble of the width. */
export function crcHex(value: number, width: number): string {
  return "0x" + formatHex(value, Math.ceil(width / 4));
}

/** The value as whole bytes, most significant first: 0xABC of width 12 is "0A BC". */
export function crcBytes(value: number, width: number): string {
  const count = Math.ceil(width / 8);
  return bytesToHex(Array.from({ length: count }, (_, i) => value >>> (8 * (count - 1 - i))));
}

export interface CustomCrcFields {
  width: string;
  poly: string;
  init: string;
  xorOut: string;
  refIn: boolean;
  refOut: boolean;
}

export const DEFAULT_CUSTOM_FIELDS: CustomCrcFields = {
  width: "16",
  poly: "0x1021",
  init: "0xFFFF",
  xorOut: "0x0000",
  refIn: false,
  refOut: false,
};

/** The custom form's fields that can be refused, with the labels that name them. */
export type CustomCrcField = "width" | "poly" | "init" | "xorOut";

export const CUSTOM_FIELD_LABELS: Readonly<Record<CustomCrcField, string>> = {
  width: "Width (bits)",
  poly: "Poly",
  init: "Init",
  xorOut: "XorOut",
};

type HexFieldName = Exclude<CustomCrcField, "width">;

type HexField = { ok: true; value: number } | { ok: false; reason: string };

/**
 * A hexadecimal field: "0x" only at the very start, then white space trimmed. Its value must fit in
 * `width` bits (leading zeros are no matter): a wider one is refused, never cut down to fit.
 */
function parseHexField(text: string, width: number, field: HexFieldName): HexField {
  const name = CUSTOM_FIELD_LABELS[field];
  const digits = text.replace(/^0[xX]/, "").trim();
  if (!isHexDigits(digits)) return { ok: false, reason: `${name} is not a hexadecimal number` };
  const significant = digits.replace(/^0+/, "");
  const value = significant.length <= 8 ? parseInt(significant || "0", 16) : Infinity;
  if (value > crcMask(width)) return { ok: false, reason: `${name} is wider than ${width} bits` };
  return { ok: true, value };
}

export type CustomParamsResult =
  | { ok: true; params: CrcParams }
  /** `reason` names the refused field and what is wrong with it. */
  | { ok: false; field: CustomCrcField; reason: string };

export function parseCustomParams(fields: CustomCrcFields): CustomParamsResult {
  const width = parseLeadingInt(fields.width) ?? 0;
  if (!(width >= 1 && width <= 32)) return { ok: false, field: "width", reason: "Width must be 1 to 32 bits" };
  const values: Partial<Record<HexFieldName, number>> = {};
  for (const field of ["poly", "init", "xorOut"] as const) {
    const parsed = parseHexField(fields[field], width, field);
    if (!parsed.ok) return { ok: false, field, reason: parsed.reason };
    values[field] = parsed.value;
  }
  return {
    ok: true,
    params: {
      width,
      poly: values.poly ?? 0,
      init: values.init ?? 0,
      xorOut: values.xorOut ?? 0,
      refIn: fields.refIn,
      refOut: fields.refOut,
    },
  };
}

export type CrcInputMode = "text" | "hex";

export type CrcInput = { kind: "empty" } | { kind: "invalidHex" } | { kind: "bytes"; bytes: Uint8Array };

const HEX_INPUT_SEPARATORS = /[\s,]/g;

/** The bytes to hash: text as its UTF-8 bytes exactly as typed, hex as digit pairs with white space and commas ignored. */
export function parseCrcInput(text: string, mode: CrcInputMode): CrcInput {
  if (text.trim() === "") return { kind: "empty" };
  if (mode === "text") return { kind: "bytes", bytes: new TextEncoder().encode(text) };
  const bytes = hexPairsToBytes(text, HEX_INPUT_SEPARATORS);
  if (bytes === null) return { kind: "invalidHex" };
  return bytes.length === 0 ? { kind: "empty" } : { kind: "bytes", bytes };
}

export type CrcParamsChoice =
  | { ok: true; params: CrcParams; check: number }
  | { ok: false; field: CustomCrcField; reason: string };

/** The parameters of a menu position: a preset's row, or the parsed custom fields with their computed check. */
export function chosenParams(menuIndex: number, fields: CustomCrcFields): CrcParamsChoice {
  const preset = CRC_PRESETS[menuIndex];
  if (preset !== undefined) return { ok: true, params: preset, check: preset.check };
  const parsed = parseCustomParams(fields);
  return parsed.ok ? { ok: true, params: parsed.params, check: checkValue(parsed.params) } : parsed;
}
