// Connection logic of the main window: port list, remembered settings, opening, live baud changes,
// macro sends and reopening recordings (recording and closing: `session/sessionActions.ts`).
import {
  create_autolog_folder,
  discard_autolog,
  get_vault_tree,
  list_ports,
  open_port,
  read_log,
  set_baud_rate,
} from "../bindings/commands";
import type { PortSettings, VaultNode } from "../bindings/records";
import { max_sessions } from "./constants";
import { errorText } from "../common/errorText";
import { showError } from "../common/windowError";
import { useVaultStore } from "../vault/vaultStore";
import { useShellStore } from "./shellStore";
import { buildHistoricalLines } from "../session/store/lineSplitting";
import { recallPortSettings, rememberPortSettings } from "./portMemory";
import { sendMacro, type Payload } from "../session/sender";
import { recordOf, useSessionStore } from "../session/store/sessionStore";
import { useActiveSessionStore } from "../session/store/activeSessionStore";
import { useRecordingStore } from "../session/store/recordingStore";
import { awaitChunks, takeAwaitedChunks } from "../session/store/awaitedChunks";

const shell = () => useShellStore.getState();
const sessions = () => useSessionStore.getState();
const active = () => useActiveSessionStore.getState();

function hasSession(key: string): boolean {
  return recordOf(sessions().sessions, key) !== undefined;
}

function sessionCount(): number {
  return sessions().sessions.size;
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
    showError(errorText(failure));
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
    showError(`Maximum ${max_sessions} connections reached`);
    return;
  }
  showError(null);
  const { baudRate, dataBits, parity, stopBits, flowControl } = shell();
  const settings: PortSettings = { baudRate, dataBits, parity, stopBits, flowControl };
  // The recording's folder exists before the port opens, so the port records from its first byte.
  const folder = shell().autoLogEnabled ? await newAutoLogFolder(port, baudRate) : null;
  // The port streams from the moment it opens, which may be heard before the answer comes: its first
  // chunks wait for the tab rather than being dropped.
  awaitChunks(port);
  try {
    await open_port(port, settings, folder);
  } catch (failure) {
    takeAwaitedChunks(port);
    if (folder !== null) void discard_autolog(folder).catch(() => undefined);
    showError(errorText(failure));
    return;
  }
  sessions().addSession(port, settings);
  sessions().appendDataBatch(takeAwaitedChunks(port));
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
  useRecordingStore.getState().setLoggingFolder(port, folder);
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
    showError(errorText(failure));
  }
}

/** The macro panels' send: the decoded payload to the active connected session, echoed as typed. */
export async function sendMacroPayload(payload: Payload, echo: string): Promise<void> {
  const key = active().activeSessionKey;
  if (key === null || recordOf(sessions().sessions, key)?.status !== "connected") return;
  try {
    await sendMacro(key, payload, echo);
  } catch (failure) {
    showError(errorText(failure));
  }
}

export async function openRecordedSession(node: Pick<VaultNode, "id" | "name">): Promise<void> {
  if (hasSession(node.id)) {
    active().setActiveSession(node.id);
    return;
  }
  showError(null);
  let entries;
  try {
    entries = await read_log(node.id);
  } catch (failure) {
    showError(`Failed to load log: ${errorText(failure)}`);
    return;
  }
  const { lines, rawChunks } = buildHistoricalLines(entries);
  sessions().loadHistoricalSession(node.id, node.name, lines, rawChunks);
  active().setActiveSession(node.id);
}
