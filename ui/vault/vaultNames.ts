// Names of vault items: what the user types, what the native side makes of it, and free names
// among siblings.
import type { VaultNode } from "../bindings/records";
import { lastPathPart } from "../common/paths";

export const MAX_NAME_UNITS = 64;

// White space as Unicode defines it (the native side trims by this set, which differs from
// String.prototype.trim at U+0085 and U+FEFF).
const UNICODE_SPACE = "\\u0009-\\u000D\\u0020\\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000";
const EDGE_SPACE = new RegExp(`^[${UNICODE_SPACE}]+|[${UNICODE_SPACE}]+$`, "g");

/** The folder name the native side makes of a typed name: "/", ":" and "\" become "-", then trimmed. */
export function sanitizeName(text: string): string {
  return text.replace(/[/:\\]/g, "-").replace(EDGE_SPACE, "");
}

/**
 * A typed name: trimmed, every "/" and "\" removed, cut to 64 UTF-16 units. A cut that would split
 * a surrogate pair drops the whole character, so the name never carries half of one.
 */
export function cleanTypedName(text: string): string {
  const name = text.trim().replace(/[/\\]/g, "");
  if (name.length <= MAX_NAME_UNITS) return name;
  const cut = name.slice(0, MAX_NAME_UNITS);
  const last = cut.charCodeAt(MAX_NAME_UNITS - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}

/** The path before the last "/", or "" for a top-level item. */
export function parentPath(path: string): string {
  const slash = path.lastIndexOf("/");
  return slash === -1 ? "" : path.slice(0, slash);
}

export function joinPath(parent: string, name: string): string {
  return parent === "" ? name : `${parent}/${name}`;
}

/** The name an automatic recording is saved under: the typed name, else its folder's, else "session". */
export function autoLogSaveName(typed: string, autoLogPath: string): string {
  return cleanTypedName(typed) || lastPathPart(autoLogPath) || "session";
}

/** A new session folder's date and time: its name without the trailing "_unnamed" (and free number). */
export function dateBaseName(folderName: string): string {
  return folderName.replace(/_unnamed(?:\s+\d+)?$/, "");
}

/** `base`, or `base` with a blank and the first free number from 2; `ownName` never counts as taken. */
export function uniqueSiblingName(base: string, siblingNames: readonly string[], ownName: string): string {
  const taken = new Set(siblingNames.filter((n) => n !== ownName));
  if (!taken.has(base)) return base;
  for (let n = 2; ; n++) {
    const candidate = `${base} ${n}`;
    if (!taken.has(candidate)) return candidate;
  }
}

/** The nodes under `path` ("" for the top level), or none when the tree does not hold it. */
export function childrenOf(tree: readonly VaultNode[], path: string): readonly VaultNode[] {
  if (path === "") return tree;
  for (const node of tree) {
    if (node.id === path) return node.children;
    if (path.startsWith(`${node.id}/`)) return childrenOf(node.children, path);
  }
  return [];
}

/** Names of the other nodes beside `path` in the tree. */
export function siblingNames(tree: readonly VaultNode[], path: string): string[] {
  return childrenOf(tree, parentPath(path))
    .filter((node) => node.id !== path)
    .map((node) => node.name);
}

export interface SessionNaming {
  /** The name to give the folder, or null when it keeps its own. */
  rename: string | null;
  /** The folder's path once that rename succeeded. */
  renamedPath: string;
}

/** What "Name this session" does with the typed text for a new session folder. */
export function nameNewSession(typed: string, folderPath: string, tree: readonly VaultNode[]): SessionNaming {
  const ownName = lastPathPart(folderPath);
  const text = cleanTypedName(typed);
  const base = text === "" ? dateBaseName(ownName) : text;
  const result = uniqueSiblingName(base, siblingNames(tree, folderPath), ownName);
  if (result === ownName) return { rename: null, renamedPath: folderPath };
  return { rename: result, renamedPath: joinPath(parentPath(folderPath), sanitizeName(result)) };
}
