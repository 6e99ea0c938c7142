// What the vault browser's handlers do with the native side. Each awaited command completes before
// the next step; the tree is read again after each change. Every refusal of an item command reaches
// the window's error bar through `onError`, whichever control asked.
import {
  create_folder,
  create_session_folder,
  delete_item,
  move_item,
  open_in_finder,
  rename_item,
  save_autolog,
} from "../bindings/commands";
import { errorText } from "../common/errorText";
import { folderMoves } from "./folderMoves";
import { refreshVaultTree } from "./vaultRefresh";
import { useVaultStore } from "./vaultStore";
import { moveRefusal, moveTarget } from "./vaultTree";
import { autoLogSaveName, nameNewSession } from "./vaultNames";

/** Moves the dragged nodes in order; a refused node stops the whole drag without a refresh. */
export async function moveNodes(
  ids: readonly string[],
  parent: { id: string } | null,
  activeFolders: Iterable<string>,
  onError: (text: string) => void,
): Promise<void> {
  const folders = [...activeFolders];
  for (const id of ids) {
    const refusal = moveRefusal(id, folders);
    if (refusal !== null) {
      onError(refusal);
      return;
    }
    try {
      await move_item(id, moveTarget(parent));
    } catch (failure) {
      onError(`Move failed: ${errorText(failure)}`);
    }
  }
  await refreshVaultTree();
}

/** The rename of a row's name field; a refused rename leaves the row's old name, as the tree read again shows. */
export async function renameNode(id: string, text: string, onError: (text: string) => void): Promise<void> {
  try {
    await rename_item(id, text);
  } catch (failure) {
    onError(`Rename failed: ${errorText(failure)}`);
  }
  await refreshVaultTree();
}

/** `delete_item`; true when it deleted, else its refusal has gone to `onError`. */
async function deleteItem(id: string, onError: (text: string) => void): Promise<boolean> {
  try {
    await delete_item(id);
    return true;
  } catch (failure) {
    onError(`Delete failed: ${errorText(failure)}`);
    return false;
  }
}

/** Deletes without a question (the tree's own key); open tabs stay. A refused node does not stop the others. */
export async function deleteNodes(ids: readonly string[], onError: (text: string) => void): Promise<void> {
  for (const id of ids) await deleteItem(id, onError);
  await refreshVaultTree();
}

/** The confirmed deletion of the context menu: the tabs under the path close too, once it is gone. */
export async function deleteConfirmed(
  id: string,
  onDeleted: (path: string) => void,
  onError: (text: string) => void,
): Promise<void> {
  if (await deleteItem(id, onError)) onDeleted(id);
  await refreshVaultTree();
}

export async function revealNode(id: string, onError: (text: string) => void): Promise<void> {
  try {
    await open_in_finder(id);
  } catch (failure) {
    onError(`Open in Finder failed: ${errorText(failure)}`);
  }
}

/** The new-folder field's commit: blank text creates nothing. */
export async function createFolderIn(
  parentId: string | null,
  text: string,
  onError: (text: string) => void,
): Promise<void> {
  const name = text.trim();
  if (name === "") return;
  try {
    await create_folder(parentId ?? "", name);
  } catch (failure) {
    onError(`Create folder failed: ${errorText(failure)}`);
  }
  await refreshVaultTree();
}

/** "Log here": a new session folder inside `folderId`; answers its path, or null after a failure. */
export async function createLogHereFolder(
  folderId: string,
  port: string,
  baudRate: number,
  onError: (text: string) => void,
): Promise<string | null> {
  let path: string;
  try {
    path = await create_session_folder(port, baudRate, folderId);
  } catch (failure) {
    onError(`Failed to create session folder: ${errorText(failure)}`);
    return null;
  }
  await refreshVaultTree();
  return path;
}

/** "Name this session": rename the new folder (silently kept on failure), then start recording. */
export async function commitSessionName(
  typed: string,
  folderPath: string,
  port: string,
  onStartLogging: (port: string, folder: string) => void,
): Promise<void> {
  const naming = nameNewSession(typed, folderPath, useVaultStore.getState().vaultTree);
  let folder = folderPath;
  if (naming.rename !== null) {
    try {
      await rename_item(folderPath, naming.rename);
      folder = naming.renamedPath;
      await refreshVaultTree();
    } catch {
      // logging starts in the folder as it is
    }
  }
  onStartLogging(port, folder);
}

/** The browser's "Save to Vault" of an unsaved recording. */
export async function saveRecordingFromBrowser(
  port: string,
  folderPath: string,
  typed: string,
  onError: (text: string) => void,
  onAutoLogSaved: (oldPath: string, newPath: string) => void,
): Promise<void> {
  try {
    const saved = await folderMoves.run(folderPath, () => save_autolog(port, folderPath, autoLogSaveName(typed, folderPath)));
    await refreshVaultTree();
    onAutoLogSaved(folderPath, saved);
  } catch (failure) {
    onError(`Save to vault failed: ${errorText(failure)}`);
  }
}
