// The main window's handling of automatic recordings: the answers to the save question (asked by
// `session/sessionActions.ts`), re-targeting after a save, and the recordings an earlier run left unsaved.
import { discard_autolog, get_vault_tree, recover_autolog_orphan, save_autolog } from "../bindings/commands";
import type { VaultNode } from "../bindings/records";
import { errorText } from "../common/errorText";
import { showError } from "../common/windowError";
import { useSessionStore } from "../session/store/sessionStore";
import { useRecordingStore } from "../session/store/recordingStore";
import { keysUnderPath, orphansToSettle } from "../session/store/loggingFolders";
import { closeSession, requestCloseSession } from "../session/sessionActions";
import { folderMoves } from "./folderMoves";
import { refreshVaultTree } from "./vaultRefresh";
import { useVaultStore } from "./vaultStore";
import { lastPathPart } from "../common/paths";
import { autoLogSaveName } from "./vaultNames";

const vault = () => useVaultStore.getState();
const recording = () => useRecordingStore.getState();

/** The native steps of a save; a test hands in its own to make one of them fail. */
export interface SaveSteps {
  saveAutolog: (portName: string, oldRelPath: string, newName: string) => Promise<string>;
  vaultTree: () => Promise<VaultNode[]>;
  closeSession: (key: string) => Promise<void>;
}

const SAVE_STEPS: SaveSteps = { saveAutolog: save_autolog, vaultTree: get_vault_tree, closeSession };

/**
 * Saves the recording under the typed name. When the save or the tree read after it fails, the error
 * bar says so and nothing else happens: the session stays open and keeps its folder in the maps.
 */
export async function confirmSaveAutoLog(typed: string, steps: SaveSteps = SAVE_STEPS): Promise<void> {
  const dialog = recording().saveDialog;
  if (dialog === null) return;
  recording().setSaveDialog(null);
  const { portName, autoLogPath } = dialog;
  let saved: string;
  try {
    saved = await folderMoves.run(autoLogPath, () => steps.saveAutolog(portName, autoLogPath, autoLogSaveName(typed, autoLogPath)));
    vault().setVaultTree(await steps.vaultTree());
  } catch (failure) {
    showError(`Save failed: ${errorText(failure)}`);
    return;
  }
  if (dialog.closeAfter) await steps.closeSession(portName);
  else recording().setLoggingFolder(portName, saved);
}

/** Closes the session (its port first, so nothing writes the folder any more), then removes it. */
export async function discardAutoLogAndClose(): Promise<void> {
  const dialog = recording().saveDialog;
  if (dialog === null) return;
  recording().setSaveDialog(null);
  await closeSession(dialog.portName);
  await discard_autolog(dialog.autoLogPath).catch(() => undefined);
  await refreshVaultTree();
}

/** After the vault browser saved a recording. */
export function replaceLoggingFolder(oldPath: string, newPath: string): void {
  recording().renameLoggingFolder(oldPath, newPath);
}

/** Closes every tab whose session lies at or under a deleted path. */
export function closeSessionsUnder(path: string): void {
  for (const key of keysUnderPath([...useSessionStore.getState().sessions.keys()], path)) void requestCloseSession(key);
}

async function settleOrphans(each: (path: string) => Promise<unknown>): Promise<void> {
  const orphans = vault().orphans;
  if (orphans === null) return;
  vault().setOrphans(null);
  for (const path of orphansToSettle(orphans, recording().sessionFoldersByPort)) {
    await each(path).catch(() => undefined);
  }
  await refreshVaultTree();
}

export const restoreOrphans = () => settleOrphans((path) => recover_autolog_orphan(path, lastPathPart(path)));
export const discardOrphans = () => settleOrphans((path) => discard_autolog(path));
