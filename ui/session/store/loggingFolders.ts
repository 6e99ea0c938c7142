// The main window's recording maps: session key to the folder a live session records into now
// (`loggingFolders`) and last (`lastLoggingFolders`). Pure: each function answers a new map, or the
// same map when nothing changed.
import { movedPath } from "../../common/paths";
import type { SessionStatus } from "./sessionTypes";

export type FolderMap = Readonly<Record<string, string>>;

export const AUTO_LOG = "Auto Log";
const AUTO_LOG_PREFIX = `${AUTO_LOG}/`;

/** A folder inside "Auto Log", i.e. a recording nobody has named yet. */
export function isAutoLogFolder(path: string | undefined): boolean {
  return path !== undefined && path.startsWith(AUTO_LOG_PREFIX);
}

export function withFolder(map: FolderMap, key: string, folder: string): FolderMap {
  return map[key] === folder ? map : { ...map, [key]: folder };
}

export function withoutKey(map: FolderMap, key: string): FolderMap {
  if (!Object.hasOwn(map, key)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

/** Points the first entry (in the order entries were added) that holds `oldPath` at `newPath`. */
export function replaceLoggingFolder(map: FolderMap, oldPath: string, newPath: string): FolderMap {
  const hit = Object.keys(map).find((key) => map[key] === oldPath);
  return hit === undefined ? map : { ...map, [hit]: newPath };
}

/** Every folder of `map` at or under `from` moved along to `to`; the same map when none was there. */
export function followMove(map: FolderMap, from: string, to: string): FolderMap {
  let next: Record<string, string> | null = null;
  for (const [key, folder] of Object.entries(map)) {
    const went = movedPath(folder, from, to);
    if (went === null || went === folder) continue;
    next ??= { ...map };
    next[key] = went;
  }
  return next ?? map;
}

/** The folders being recorded into now. */
export function activeFolderPaths(loggingFolders: FolderMap): Set<string> {
  return new Set(Object.values(loggingFolders));
}

/** The port whose recording goes into `folder`, or null. */
export function portRecordingInto(loggingFolders: FolderMap, folder: string): string | null {
  return Object.keys(loggingFolders).find((key) => loggingFolders[key] === folder) ?? null;
}

/** The vault folder of a session: a reopened recording's own key, a live session's recording folder. */
export function sessionFolderPath(key: string, status: SessionStatus, loggingFolders: FolderMap): string | null {
  return status === "historical" ? key : (loggingFolders[key] ?? null);
}

/** Closing a live session that records into "Auto Log" asks first whether to keep the recording. */
export function closeNeedsSaveQuestion(key: string, status: SessionStatus, loggingFolders: FolderMap): boolean {
  return status !== "historical" && isAutoLogFolder(loggingFolders[key]);
}

/** The session keys a deletion of `path` takes away: the path itself and everything under it. */
export function keysUnderPath(keys: Iterable<string>, path: string): string[] {
  return [...keys].filter((key) => key === path || key.startsWith(`${path}/`));
}

/** Both recording maps together, as the main window keeps them. */
export interface RecordingMaps {
  loggingFolders: FolderMap;
  lastLoggingFolders: FolderMap;
}

/** Recording starts (or moves) into `folder`: it is the folder now and the last one. */
export function startRecording(maps: RecordingMaps, key: string, folder: string): RecordingMaps {
  return {
    loggingFolders: withFolder(maps.loggingFolders, key, folder),
    lastLoggingFolders: withFolder(maps.lastLoggingFolders, key, folder),
  };
}

/** Recording stops; the last folder is kept for the recording bar. */
export function stopRecording(maps: RecordingMaps, key: string): RecordingMaps {
  return { ...maps, loggingFolders: withoutKey(maps.loggingFolders, key) };
}

/** The session closes: both entries go. */
export function forgetSession(maps: RecordingMaps, key: string): RecordingMaps {
  return {
    loggingFolders: withoutKey(maps.loggingFolders, key),
    lastLoggingFolders: withoutKey(maps.lastLoggingFolders, key),
  };
}

/** A saved recording moved from `oldPath` to `newPath`: each map is re-targeted on its own. */
export function replaceInBoth(maps: RecordingMaps, oldPath: string, newPath: string): RecordingMaps {
  return {
    loggingFolders: replaceLoggingFolder(maps.loggingFolders, oldPath, newPath),
    lastLoggingFolders: replaceLoggingFolder(maps.lastLoggingFolders, oldPath, newPath),
  };
}

/**
 * The orphans a restore or discard may touch: a scan that ran while this run's first recording began
 * can list that recording's folder too, and a folder a port records into is never an orphan.
 */
export function orphansToSettle(orphans: readonly string[], loggingFolders: FolderMap): string[] {
  const recording = activeFolderPaths(loggingFolders);
  return orphans.filter((path) => !recording.has(path));
}
