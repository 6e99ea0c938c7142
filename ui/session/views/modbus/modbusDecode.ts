// Modbus RTU frames: cut from raw chunks (see modbusFraming.ts), CRC-checked, and decoded: sent
// frames as requests, received frames as responses unless they have the form of a request.

import type { Direction, RawChunk } from "../../store/sessionTypes";
import { formatHex, hexByte } from "../../../common/hex";
import { gapFrameSpans } from "../gapFrames";
import { frameRowSource, StreamRows } from "../streamRows";
import { modbusCrcValid } from "./crc16Modbus";
import { cutRun, isReceivedRequest, modbusCutter } from "./modbusFraming";

export interface ModbusDecoded {
  address: number;
  /** With the exception bit 0x80 when set. */
  fc: number;
  fcName: string;
  isException: boolean;
  exceptionCode?: number;
  exceptionName?: string;
  startAddress?: number;
  quantity?: number;
  value?: number;
  byteCount?: number;
  values?: number[];
}

export interface ModbusFrame {
  bytes: number[];
  ts: number;
  direction: Direction;
  crcValid: boolean;
  decoded: ModbusDecoded | null;
}

export const FUNCTION_NAMES: Readonly<Record<number, string>> = {
  1: "Read Coils",
  2: "Read Discrete Inputs",
  3: "Read Holding Registers",
  4: "Read Input Registers",
  5: "Write Single Coil",
  6: "Write Single Register",
  15: "Write Multiple Coils",
  16: "Write Multiple Registers",
};

export const EXCEPTION_NAMES: Readonly<Record<number, string>> = {
  1: "Illegal Function",
  2: "Illegal Data Address",
  3: "Illegal Data Value",
  4: "Slave Device Failure",
  5: "Acknowledge",
  6: "Slave Device Busy",
  8: "Memory Parity Error",
  10: "Gateway Path Unavailable",
  11: "Gateway Target Failed",
};

/** A 16-bit value in decimal and as "0x" and four hex digits: "1234 (0x04D2)". */
export const decimalAndHex4 = (n: number) => `${n} (0x${formatHex(n, 4)})`;

/** The silence that ends a frame: 3.5 character times of 11 bits, at least 2 ms; 9600 baud when unknown. */
export function modbusGapMs(baud: number): number {
  const rate = baud === 0 ? 9600 : baud;
  return Math.max(2, 3.5 * ((11 / rate) * 1000));
}

const word = (b: readonly number[], at: number) => (b[at] << 8) | b[at + 1];

function wordsFrom(b: readonly number[], from: number, end: number): number[] {
  const values: number[] = [];
  for (let at = from; at + 1 < end && at + 1 < b.length; at += 2) values.push(word(b, at));
  return values;
}

function bitsFrom(b: readonly number[], from: number, count: number): number[] {
  const values: number[] = [];
  for (let at = from; at < from + count && at < b.length; at++) {
    for (let bit = 0; bit < 8; bit++) values.push((b[at] >> bit) & 1);
  }
  return values;
}

type Fields = Omit<ModbusDecoded, "address" | "fc" | "fcName" | "isException">;

function addressAnd(b: readonly number[], second: "quantity" | "value"): Fields {
  return { startAddress: word(b, 2), [second]: word(b, 4) };
}

function requestFields(fc: number, b: readonly number[]): Fields {
  switch (fc) {
    case 1:
    case 2:
    case 3:
    case 4:
      return b.length >= 8 ? addressAnd(b, "quantity") : {};
    case 5:
    case 6:
      return b.length >= 8 ? addressAnd(b, "value") : {};
    case 15:
      return b.length >= 9 ? addressAnd(b, "quantity") : {};
    case 16: {
      if (b.length < 9) return {};
      const quantity = word(b, 4);
      return { startAddress: word(b, 2), quantity, values: wordsFrom(b, 7, 7 + 2 * quantity) };
    }
    default:
      return {};
  }
}

function responseFields(fc: number, b: readonly number[]): Fields {
  switch (fc) {
    case 1:
    case 2:
      return b.length >= 5 ? { byteCount: b[2], values: bitsFrom(b, 3, b[2]) } : {};
    case 3:
    case 4:
      return b.length >= 5 ? { byteCount: b[2], values: wordsFrom(b, 3, 3 + b[2]) } : {};
    case 5:
    case 6:
      return b.length >= 8 ? addressAnd(b, "value") : {};
    case 15:
    case 16:
      return b.length >= 8 ? addressAnd(b, "quantity") : {};
    default:
      return {};
  }
}

export function decodeModbusFrame(b: readonly number[], direction: Direction): ModbusDecoded | null {
  if (b.length < 4) return null;
  const address = b[0];
  const fc = b[1];
  if (fc & 0x80) {
    const base = fc & 0x7f;
    const name = FUNCTION_NAMES[base];
    const exceptionCode = b[2];
    return {
      address,
      fc,
      fcName: name ? `Exception — ${name}` : `Exception (FC ${formatHex(base)})`,
      isException: true,
      exceptionCode,
      exceptionName: EXCEPTION_NAMES[exceptionCode] ?? `Code 0x${formatHex(exceptionCode)}`,
    };
  }
  const fcName = FUNCTION_NAMES[fc] ?? `FC 0x${hexByte(fc)}`;
  const asRequest = direction === "tx" || isReceivedRequest(b);
  const fields = asRequest ? requestFields(fc, b) : responseFields(fc, b);
  return { address, fc, fcName, isException: false, ...fields };
}

function closeFrame(bytes: number[], ts: number, direction: Direction): ModbusFrame {
  return { bytes, ts, direction, crcValid: modbusCrcValid(bytes), decoded: decodeModbusFrame(bytes, direction) };
}

// The frames of a run, kept under the run's first chunk: a run with the same first and last chunk
// holds the same bytes, so recomputing a growing chunk list decodes only the runs that are new or
// still growing.
const runFrames = new WeakMap<RawChunk, { last: RawChunk; frames: ModbusFrame[] }>();

/** The frames of a whole chunk list, each with the time and direction of the chunk that holds its first byte. */
export function splitModbusFrames(chunks: readonly RawChunk[], baud: number): ModbusFrame[] {
  return gapFrameSpans(chunks, modbusGapMs(baud)).flatMap((span) => {
    const first = chunks[span.from];
    const last = chunks[span.to - 1];
    const held = runFrames.get(first);
    if (held && held.last === last) return held.frames;
    const frames = cutRun(chunks, span).map(({ bytes, from }) => closeFrame(bytes, chunks[from].ts, chunks[from].direction));
    runFrames.set(first, { last, frames });
    return frames;
  });
}

/** The frames of the chunks as they arrive, cut at the gap of `baud` and after every whole frame. */
export const modbusFrameRows = (baud: number) =>
  new StreamRows(() => frameRowSource(modbusCutter(modbusGapMs(baud)), (f) => closeFrame(f.bytes, f.ts, f.direction)));

function valueText(d: ModbusDecoded, value: number): string {
  if (d.fc === 5) return value === 0xff00 ? "ON" : value === 0 ? "OFF" : `0x${formatHex(value)}`;
  return decimalAndHex4(value);
}

/** The Details column of a frame. */
export function modbusFrameSummary(frame: ModbusFrame): string {
  const d = frame.decoded;
  const size = `${frame.bytes.length} bytes`;
  if (!d) return size;
  if (d.isException) return d.exceptionName ?? size;
  const parts: string[] = [];
  if (d.startAddress !== undefined) parts.push(`reg 0x${formatHex(d.startAddress, 4)}`);
  if (d.quantity !== undefined) parts.push(`qty ${d.quantity}`);
  if (d.value !== undefined) parts.push(`= ${valueText(d, d.value)}`);
  if (d.values && d.values.length > 0) {
    const more = d.values.length > 8 ? ` … +${d.values.length - 8}` : "";
    parts.push(`[${d.values.slice(0, 8).join(", ")}${more}]`);
  }
  return parts.length > 0 ? parts.join("  ") : size;
}

/** The value of the detail panel's "Value" card. */
export function modbusValueDetail(d: ModbusDecoded, value: number): string {
  if (d.fc === 5) return value === 0xff00 ? "ON (0xFF00)" : value === 0 ? "OFF (0x0000)" : `0x${formatHex(value)}`;
  return decimalAndHex4(value);
}

/** The Function column: code with its exception bit and name, or the raw second byte. */
export function modbusFunctionText(frame: ModbusFrame): string {
  const d = frame.decoded;
  if (d) return `0x${hexByte(d.fc)}  ${d.fcName}`;
  return frame.bytes.length > 1 ? `0x${hexByte(frame.bytes[1])}` : "0x??";
}

/** The Addr column. */
export function modbusAddressText(frame: ModbusFrame): string {
  return `0x${hexByte(frame.decoded?.address ?? frame.bytes[0] ?? 0)}`;
}
