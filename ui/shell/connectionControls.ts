// The main window's connection controls: the port list and the choice of a port with its remembered
// settings, opening it, and live baud changes (the Auto Log folder an Open records into:
// `vault/autoLogFolder.ts`; recording and closing: `session/sessionActions.ts`).
import { list_ports, open_port, set_baud_rate } from "../bindings/commands";
import type { PortSettings } from "../bindings/records";
import { max_sessions } from "./constants";
import { errorText } from "../common/errorText";
import { showError } from "../common/windowError";
import { openWithAutoLog, startAutoLog } from "../vault/autoLogFolder";
import { useShellStore } from "./shellStore";
import { recallPortSettings, rememberPortSettings } from "./portMemory";
import { recordOf, useSessionStore } from "../session/store/sessionStore";
import { useActiveSessionStore } from "../session/store/activeSessionStore";
import { awaitChunks, takeAwaitedChunks } from "../session/store/awaitedChunks";
import { beginOwnOpening, endOwnOpening } from "../session/store/sessionOpenings";
import { showHeldSession } from "./followSessions";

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

/** The program's answer to an open of a port it has open already (in any window). */
function alreadyOpenText(port: string): string {
  return `Session ${port} is already open`;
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
  // The port streams from the moment it opens, which may be heard before the answer comes: its first
  // chunks wait for the tab rather than being dropped.
  awaitChunks(port);
  beginOwnOpening(port);
  let folder: string | null = null;
  try {
    // With automatic recording, the native side makes the recording's folder once the device is open.
    if (shell().autoLogEnabled) folder = await openWithAutoLog(port, settings);
    else await open_port(port, settings);
  } catch (failure) {
    takeAwaitedChunks(port);
    endOwnOpening(port);
    // Another window of this program opened it first: that session is shown here instead.
    if (errorText(failure) === alreadyOpenText(port) && (await showHeldSession(port))) return;
    showError(errorText(failure));
    return;
  }
  sessions().addSession(port, settings);
  endOwnOpening(port);
  sessions().appendDataBatch(takeAwaitedChunks(port));
  active().setActiveSession(port);
  rememberPortSettings(port, settings);
  if (folder !== null) await startAutoLog(port, folder);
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
