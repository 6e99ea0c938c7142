// What the vault browser decides about tree nodes: kinds, drops and moves, and menu entries.
import type { VaultNode } from "../bindings/records";
import { AUTO_LOG, isAutoLogFolder } from "../session/store/loggingFolders";

export type NodeKind = "session" | "autoLog" | "folder";

export function nodeKind(node: Pick<VaultNode, "id" | "nodeType">): NodeKind {
  if (node.nodeType === "session") return "session";
  return node.id === AUTO_LOG ? "autoLog" : "folder";
}

export function isRecording(id: string, activeFolders: ReadonlySet<string>): boolean {
  return activeFolders.has(id);
}

/** A recording nobody has named yet: it cannot be renamed or moved until it is saved. */
export function isUnsavedRecording(id: string, activeFolders: ReadonlySet<string>): boolean {
  return activeFolders.has(id) && isAutoLogFolder(id);
}

/** A session never becomes a parent; the top level (no parent node) always takes a drop. */
export function canDropInto(parent: Pick<VaultNode, "nodeType"> | null): boolean {
  return parent === null || parent.nodeType !== "session";
}

/** The `newParent` a move sends: the target folder's id, "" for the top level. */
export function moveTarget(parent: Pick<VaultNode, "id"> | null): string {
  return parent === null ? "" : parent.id;
}

export const AUTO_LOG_MOVE_TEXT = "The Auto Log folder cannot be moved.";
export const ACTIVE_RECORDING_MOVE_TEXT =
  "Cannot move a folder while it contains an active recording. Use Save to Vault first.";

/** Why a dragged node may not move (the whole drag stops there), or null when it may. */
export function moveRefusal(id: string, activeFolders: Iterable<string>): string | null {
  if (id === AUTO_LOG) return AUTO_LOG_MOVE_TEXT;
  for (const folder of activeFolders) {
    if (isAutoLogFolder(folder) && (folder === id || folder.startsWith(`${id}/`))) return ACTIVE_RECORDING_MOVE_TEXT;
  }
  return null;
}

export type MenuEntry = "rename" | "reveal" | "export" | "newFolder" | "logHere" | "saveToVault" | "delete";

/** The context-menu entries of a node, in their order. */
export function menuEntries(
  node: Pick<VaultNode, "id" | "nodeType">,
  activeFolders: ReadonlySet<string>,
  activePortName: string | null,
): MenuEntry[] {
  const kind = nodeKind(node);
  const entries: MenuEntry[] = ["rename", "reveal"];
  if (kind === "session") entries.push("export");
  if (kind !== "session") entries.push("newFolder");
  if (kind === "folder" && activePortName !== null) entries.push("logHere");
  if (isUnsavedRecording(node.id, activeFolders)) entries.push("saveToVault");
  entries.push("delete");
  return entries;
}

/** The vault path as the panel shows it, a "/Users/name" home folder at its start written "~". */
export function displayVaultPath(path: string): string {
  return path.replace(/^\/Users\/[^/]+/, "~");
}

/** The new-folder field's placeholder for a parent folder id, or null for the top level. */
export function newFolderPlaceholder(parentId: string | null): string {
  return parentId === null ? "New folder name…" : `Folder inside ${parentId.slice(parentId.lastIndexOf("/") + 1)}…`;
}
