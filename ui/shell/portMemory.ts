// Remembered line settings per port: `serial_port_config` (written at every successful open) and the
// older, read-only `serial_baud_memory`. Values of the wrong shape count as absent.
import type { PortSettings } from "../bindings/records";
import { isPlainObject, jsonSetting, parseJson, parseLeadingInt } from "../common/storage";

const PARITIES = ["none", "even", "odd"] as const;
const FLOW_CONTROLS = ["none", "hardware", "software"] as const;

function isBaud(value: unknown): value is number {
  return typeof value === "number" && Number.isSafeInteger(value) && value > 0 && value <= 0xffffffff;
}

function pick<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return allowed.find((a) => a === value) ?? fallback;
}

/** One remembered entry, or null when it is missing or its baud rate is not a usable number. */
export function settingsFromEntry(entry: unknown): PortSettings | null {
  if (!isPlainObject(entry) || !isBaud(entry.baudRate)) return null;
  const dataBits = entry.dataBits;
  const stopBits = entry.stopBits;
  return {
    baudRate: entry.baudRate,
    dataBits: dataBits === 5 || dataBits === 6 || dataBits === 7 || dataBits === 8 ? dataBits : 8,
    parity: pick(entry.parity, PARITIES, "none"),
    stopBits: stopBits === 1 || stopBits === 2 ? stopBits : 1,
    flowControl: pick(entry.flowControl, FLOW_CONTROLS, "none"),
  };
}

function objectOf(stored: string | null): Record<string, unknown> {
  const value = parseJson(stored);
  return isPlainObject(value) ? value : {};
}

const portConfig = jsonSetting("serial_port_config", objectOf);
const baudMemory = jsonSetting("serial_baud_memory", objectOf);

export type RememberedSettings = { kind: "full"; settings: PortSettings } | { kind: "baud"; baudRate: number };

/** What the toolbar should load for `port`, or null when nothing usable is remembered. */
export function recallPortSettings(port: string): RememberedSettings | null {
  const config = portConfig.read();
  if (Object.hasOwn(config, port)) {
    const settings = settingsFromEntry(config[port]);
    if (settings) return { kind: "full", settings };
  }
  const memory = baudMemory.read();
  if (Object.hasOwn(memory, port)) {
    const raw = memory[port];
    const baud = typeof raw === "number" ? raw : typeof raw === "string" ? parseLeadingInt(raw) : null;
    if (isBaud(baud)) return { kind: "baud", baudRate: baud };
  }
  return null;
}

export function rememberPortSettings(port: string, settings: PortSettings): void {
  const config = portConfig.read();
  const entry: PortSettings = {
    baudRate: settings.baudRate,
    dataBits: settings.dataBits,
    parity: settings.parity,
    stopBits: settings.stopBits,
    flowControl: settings.flowControl,
  };
  portConfig.write({ ...config, [port]: entry });
}
