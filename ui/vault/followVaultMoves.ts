// A vault item renamed or moved by any window ("vault-item-moved"), a recording saved to the vault
// included: this window follows it. Writers of the folder's notes and comments hear of it first, then
// the reopened recordings in it take their new keys (their tabs stay where they are, the shown one
// stays shown with its panels) and every folder a session keeps (the one to resume into, the one a
// stopped recording left its notes on) goes along.
import { on_vault_item_moved } from "../bindings/events";
import { useActiveSessionStore } from "../session/store/activeSessionStore";
import { useRecordingStore } from "../session/store/recordingStore";
import { useSessionStore } from "../session/store/sessionStore";
import { folderMoves } from "./folderMoves";

/** Follows the move of `from` to `to`; answers the old key → new key of each session that follows it. */
export function followMove(from: string, to: string): ReadonlyMap<string, string> {
  folderMoves.tell(from, to);
  const renamed = useSessionStore.getState().followFolderMove(from, to);
  for (const [oldKey, newKey] of renamed) useActiveSessionStore.getState().followKey(oldKey, newKey);
  useRecordingStore.getState().followFolderMove(from, to);
  return renamed;
}

/**
 * Follows every move from now on; `onRenamed` hears of each session that took a new key. Answers the
 * function that stops following.
 */
export function followVaultMoves(onRenamed: (renamed: ReadonlyMap<string, string>) => void = () => undefined): () => void {
  const listening = on_vault_item_moved(({ from, to }) => {
    const renamed = followMove(from, to);
    if (renamed.size > 0) onRenamed(renamed);
  });
  return () => void listening.then((stop) => stop());
}
