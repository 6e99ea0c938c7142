// What either window does to one of its sessions: record into a folder or stop, ask to keep an
// automatic recording, close, reset the port, send a break, empty the buffer, and open a
// recorded session. The pane, the tabs and the vault browser of the main window and the pane of a
// detached window all act through here; failures go to the window's error bar.
import { close_port, read_log, reset_port, send_break, start_logging, stop_logging } from "../bindings/commands";
import type { VaultNode } from "../bindings/records";
import { errorText } from "../common/errorText";
import { showError } from "../common/windowError";
import { lastPathPart } from "../common/paths";
import { useActiveSessionStore } from "./store/activeSessionStore";
import { buildHistoricalLines } from "./store/lineSplitting";
import { closeNeedsSaveQuestion, isAutoLogFolder } from "./store/loggingFolders";
import { useRecordingStore } from "./store/recordingStore";
import { recordOf, useSessionStore } from "./store/sessionStore";
import { forgetOpening, noteOpening } from "./store/sessionOpenings";

const sessions = () => useSessionStore.getState();
const recording = () => useRecordingStore.getState();
const active = () => useActiveSessionStore.getState();

/** The first session in tab order other than `key`, or null. */
export function firstOtherSession(key: string): string | null {
  return [...sessions().sessions.keys()].find((k) => k !== key) ?? null;
}

/** Starts (or resumes) recording into `folder`; a refusal goes to the error bar and changes nothing. */
export async function startRecording(key: string, folder: string): Promise<void> {
  try {
    await start_logging(key, folder);
  } catch (failure) {
    showError(errorText(failure));
    return;
  }
  recording().setLoggingFolder(key, folder);
}

export async function stopRecording(key: string): Promise<void> {
  try {
    await stop_logging(key);
  } catch {
    // the session stops recording in the window either way
  }
  recording().clearLoggingFolder(key);
}

function askToSave(key: string, closeAfter: boolean): boolean {
  const folder = recording().sessionFoldersByPort[key];
  if (folder === undefined || !isAutoLogFolder(folder)) return false;
  recording().setSaveDialog({ portName: key, autoLogPath: folder, value: lastPathPart(folder), closeAfter });
  return true;
}

/** The recording bar's "Save to Vault": asks for a name for the automatic recording. */
export function saveToVault(key: string): void {
  askToSave(key, false);
}

/** Closes the session (its port first, so nothing writes the folder any more), then removes it. */
export async function closeSession(key: string): Promise<void> {
  const record = recordOf(sessions().sessions, key);
  if (record && record.status !== "historical") {
    await stop_logging(key).catch(() => undefined);
    await close_port(key).catch(() => undefined);
  }
  removeTab(key);
}

/** Takes the session's tab away in this window (and what the window keeps for it); the port is left as it is. */
export function removeTab(key: string): void {
  const next = firstOtherSession(key);
  sessions().removeSession(key);
  recording().forgetSession(key);
  forgetOpening(key);
  if (active().activeSessionKey === key) active().setActiveSession(next);
}

/** A tab's "✕": a live session still recording into "Auto Log" is asked about first. */
export async function requestCloseSession(key: string): Promise<void> {
  const status = recordOf(sessions().sessions, key)?.status ?? "historical";
  if (closeNeedsSaveQuestion(key, status, recording().sessionFoldersByPort) && askToSave(key, true)) return;
  await closeSession(key);
}

/**
 * The opening the window shows was lost for good (its device went away, a reset could not reopen it): the
 * tab stays, waiting, and nothing claims to record it.
 */
export function markOpeningLost(key: string, opening: number): void {
  noteOpening(key, opening);
  sessions().setStatus(key, "waiting");
  recording().followRecording(key, null);
}

/** Runs a session command; its refusal goes to the error bar. */
async function reported(call: Promise<unknown>): Promise<void> {
  try {
    await call;
  } catch (failure) {
    showError(errorText(failure));
  }
}

/** Reset Port: the native side closes the port and opens it again. */
export function resetPort(key: string): Promise<void> {
  return reported(reset_port(key));
}

export function sendBreak(key: string): Promise<void> {
  return reported(send_break(key));
}

export function clearBuffer(key: string): void {
  sessions().clearBuffer(key);
}

/** Shows a recording of the vault as a read-only session: its tab when open, else one read from its log. */
export async function openRecordedSession(node: Pick<VaultNode, "id" | "name">): Promise<void> {
  if (recordOf(sessions().sessions, node.id) !== undefined) {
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
