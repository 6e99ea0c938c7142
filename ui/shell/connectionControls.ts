// Connection logic of the main window: port list, remembered settings, opening, live baud changes,
// macro sends, recording, closing and reopening recordings.
import {
  close_port,
  create_autolog_folder,
  discard_autolog,
  get_vault_tree,
  list_ports,
  open_port,
  read_log,
  set_baud_rate,
  start_logging,
  stop_logging,
} from "../bindings/commands";
import type { PortSettings, VaultNode } from "../bindings/records";
import { max_sessions } from "./constants";
import { errorText } from "../common/errorText";
import { useVaultStore } from "../vault/vaultStore";
import { useShellStore } from "./shellStore";
import { buildHistoricalLines } from "../session/store/lineSplitting";
import { recallPortSettings, rememberPortSettings } from "./portMemory";
import { sendMacro, type Payload } from "../session/sender";
import { recordOf, useSessionStore } from "../session/store/sessionStore";
import { useActiveSessionStore } from "../session/store/activeSessionStore";

const shell = () => useShellStore.getState();
const sessions = () => useSessionStore.getState();
const active = () => useActiveSessionStore.getState();

function hasSession(key: string): boolean {
  return recordOf(sessions().sessions, key) !== undefined;
}

function sessionCount(): number {
  return Object.keys(sessions().sessions).length;
}

/** The first session in tab order other than `key`, or null. */
export function firstOtherSession(key: string): string | null {
  return Object.keys(sessions().sessions).find((k) => k !== key) ?? null;
}

export function restorePortSettings(port: string): void {
  const remembered = recallPortSettings(port);
  if (!remembered) return;
  if (remembered.kind === "baud") {
    shell().patch({ baudRate: remembered.baudRate });
    return;
  }
  const { baudRate, dataBits, parity, stopBits, flowControl } = remembered.settings;
  shell().patch({ baudRate, dataBits, parity, stopBits, flowControl });
}

export function selectPort(port: string): void {
  shell().patch({ selectedPort: port });
  restorePortSettings(port);
}

export async function refreshPorts(): Promise<void> {
  let ports;
  try {
    ports = await list_ports();
  } catch (failure) {
    shell().setError(errorText(failure));
    return;
  }
  sessions().setAvailablePorts(ports);
  const first = ports[0];
  if (first && shell().selectedPort === "") selectPort(first.name);
}

export function canOpen(): boolean {
  const port = shell().selectedPort;
  return port !== "" && !hasSession(port) && sessionCount() < max_sessions;
}

export async function connectPort(): Promise<void> {
  const port = shell().selectedPort;
  if (port === "") return;
  if (sessionCount() >= max_sessions) {
    shell().setError(`Maximum ${max_sessions} connections reached`);
    return;
  }
  shell().setError(null);
  const { baudRate, dataBits, parity, stopBits, flowControl } = shell();
  const settings: PortSettings = { baudRate, dataBits, parity, stopBits, flowControl };
  // The recording's folder exists before the port opens, so the port records from its first byte.
  const folder = shell().autoLogEnabled ? await newAutoLogFolder(port, baudRate) : null;
  try {
    await open_port(port, settings, folder);
  } catch (failure) {
    if (folder !== null) void discard_autolog(folder).catch(() => undefined);
    shell().setError(errorText(failure));
    return;
  }
  sessions().addSession(port, settings);
  active().setActiveSession(port);
  rememberPortSettings(port, settings);
  if (folder !== null) await startAutoLog(port, folder);
}

/** The native steps of the recording started at Open; a test hands in its own to make one fail. */
export interface AutoLogSteps {
  createFolder: (portName: string, baudRate: number) => Promise<string>;
  vaultTree: () => Promise<VaultNode[]>;
}

const AUTO_LOG_STEPS: AutoLogSteps = { createFolder: create_autolog_folder, vaultTree: get_vault_tree };

/**
 * A fresh "Auto Log" folder for `port`, made before the port opens so that it records from its first
 * byte; null when none can be made (the port then opens unrecorded, told on the developer console).
 */
export async function newAutoLogFolder(
  port: string,
  baudRate: number,
  steps: AutoLogSteps = AUTO_LOG_STEPS,
): Promise<string | null> {
  try {
    return await steps.createFolder(port, baudRate);
  } catch (failure) {
    console.error("Auto-log failed:", failure);
    return null;
  }
}

/**
 * The port opened recording into `folder`: the recording maps and the tree follow. A failed tree read
 * goes to the developer console only; the recording bar already shows that the port records.
 */
export async function startAutoLog(port: string, folder: string, steps: AutoLogSteps = AUTO_LOG_STEPS): Promise<void> {
  active().setLoggingFolder(port, folder);
  try {
    useVaultStore.getState().setVaultTree(await steps.vaultTree());
  } catch (failure) {
    console.error("Auto-log failed:", failure);
  }
}

export async function changeBaudRate(value: number): Promise<void> {
  shell().patch({ baudRate: value });
  const key = active().activeSessionKey;
  if (key === null || recordOf(sessions().sessions, key)?.status !== "connected") return;
  try {
    await set_baud_rate(key, value);
    sessions().updateBaudRate(key, value);
  } catch (failure) {
    shell().setError(errorText(failure));
  }
}

/** The macro panels' send: the decoded payload to the active connected session, echoed as typed. */
export async function sendMacroPayload(payload: Payload, echo: string): Promise<void> {
  const key = active().activeSessionKey;
  if (key === null || recordOf(sessions().sessions, key)?.status !== "connected") return;
  try {
    await sendMacro(key, payload, echo);
  } catch (failure) {
    shell().setError(errorText(failure));
  }
}

export async function startSessionLogging(key: string, folder: string): Promise<void> {
  try {
    await start_logging(key, folder);
  } catch (failure) {
    shell().setError(errorText(failure));
    return;
  }
  active().setLoggingFolder(key, folder);
}

export async function stopSessionLogging(key: string): Promise<void> {
  try {
    await stop_logging(key);
  } catch {
    // the session stops recording in the window either way
  }
  active().clearLoggingFolder(key);
}

export async function closeSession(key: string): Promise<void> {
  const record = recordOf(sessions().sessions, key);
  if (record && record.status !== "historical") {
    await stop_logging(key).catch(() => undefined);
    await close_port(key).catch(() => undefined);
  }
  const next = firstOtherSession(key);
  sessions().removeSession(key);
  active().forgetSession(key);
  if (active().activeSessionKey === key) active().setActiveSession(next);
}

export async function openRecordedSession(node: Pick<VaultNode, "id" | "name">): Promise<void> {
  if (hasSession(node.id)) {
    active().setActiveSession(node.id);
    return;
  }
  shell().setError(null);
  let entries;
  try {
    entries = await read_log(node.id);
  } catch (failure) {
    shell().setError(`Failed to load log: ${errorText(failure)}`);
    return;
  }
  const { lines, rawChunks } = buildHistoricalLines(entries);
  sessions().loadHistoricalSession(node.id, node.name, lines, rawChunks);
  active().setActiveSession(node.id);
}
