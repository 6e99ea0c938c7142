// Where each live session of the window records: the folder now and last, why writes fail, and the
// pending question whether to keep an automatic recording. Both kinds of window keep it for the
// sessions they show, so the pane and the fold read one and the same state in either.
import { create } from "zustand";
import {
  followMove,
  forgetSession,
  replaceInBoth,
  startRecording,
  stopRecording,
  withFolder,
  withoutKey,
} from "./loggingFolders";
import type { FolderMap, RecordingMaps } from "./loggingFolders";
import type { SessionStatus } from "./sessionTypes";

/** The save question of an automatic recording, asked by closing its tab or from its recording bar. */
export interface SaveAutoLogState {
  portName: string;
  autoLogPath: string;
  value: string;
  closeAfter: boolean;
}

/** What a stop leaves the session's notes and comments on: nothing (the main window) or that folder (a detached one). */
export type AfterStop = "release-folder" | "keep-folder";

export interface RecordingState {
  /** Session key → the folder it is recording into now. */
  sessionFoldersByPort: FolderMap;
  /** Session key → the folder it recorded into last ("Resume"). */
  lastLoggingFolderByPort: FolderMap;
  /** Session key → why writes into its recording failed lately, until they work again or recording is started or stopped. */
  recordingErrorByPort: FolderMap;
  afterStop: AfterStop;
  /** Session key → the folder a stopped recording left its notes and comments on, under "keep-folder". */
  keptFolderByPort: FolderMap;
  /**
   * Session keys whose recording place the native side announced to this window: an answer read
   * before the announcement (a start-up's `get_open_sessions`) does not override it.
   */
  announcedPorts: Readonly<Record<string, true>>;
  saveDialog: SaveAutoLogState | null;
}

export interface RecordingActions {
  setLoggingFolder: (key: string, folder: string) => void;
  clearLoggingFolder: (key: string) => void;
  recordingFailed: (key: string, error: string) => void;
  recordingResumed: (key: string) => void;
  forgetSession: (key: string) => void;
  /** The native side announced where the session records now (null: nowhere); any window may have changed it. */
  followRecording: (key: string, folder: string | null) => void;
  /** A session the window takes in: where it records now and last, as the native side answered. */
  takeInRecording: (key: string, folder: string | null, lastFolder: string | null) => void;
  renameLoggingFolder: (oldFolder: string, newFolder: string) => void;
  /** A vault folder was renamed or moved (in any window): every folder of a session in it follows. */
  followFolderMove: (from: string, to: string) => void;
  setSaveDialog: (dialog: SaveAutoLogState | null) => void;
}

export const initialRecordingState: RecordingState = {
  sessionFoldersByPort: {},
  lastLoggingFolderByPort: {},
  recordingErrorByPort: {},
  afterStop: "release-folder",
  keptFolderByPort: {},
  announcedPorts: {},
  saveDialog: null,
};

function mapsOf(s: RecordingState): RecordingMaps {
  return { loggingFolders: s.sessionFoldersByPort, lastLoggingFolders: s.lastLoggingFolderByPort };
}

function toStore(maps: RecordingMaps): Pick<RecordingState, "sessionFoldersByPort" | "lastLoggingFolderByPort"> {
  return { sessionFoldersByPort: maps.loggingFolders, lastLoggingFolderByPort: maps.lastLoggingFolders };
}

/** The vault folder of a session: a reopened recording's own key, else the folder it records into (or kept). */
export function folderOf(s: RecordingState, key: string, status: SessionStatus): string | null {
  if (status === "historical") return key;
  return s.sessionFoldersByPort[key] ?? s.keptFolderByPort[key] ?? null;
}

type RecordingChange = Partial<RecordingState>;

/** The session records into `folder` from now on. */
function started(s: RecordingState, key: string, folder: string): RecordingChange {
  return {
    ...toStore(startRecording(mapsOf(s), key, folder)),
    recordingErrorByPort: withoutKey(s.recordingErrorByPort, key),
    keptFolderByPort: withoutKey(s.keptFolderByPort, key),
  };
}

/** The session records nowhere now; under "keep-folder" its notes and comments stay on the folder. */
function stopped(s: RecordingState, key: string): RecordingChange {
  const folder = s.sessionFoldersByPort[key];
  const keep = s.afterStop === "keep-folder" && folder !== undefined;
  return {
    ...toStore(stopRecording(mapsOf(s), key)),
    recordingErrorByPort: withoutKey(s.recordingErrorByPort, key),
    keptFolderByPort: keep ? withFolder(s.keptFolderByPort, key, folder) : s.keptFolderByPort,
  };
}

/**
 * What an announcement of the session's place changes: nothing but the note that it was heard when the
 * window already shows that place (a write failure shown stays), else a start, move or stop.
 */
export function followedRecording(s: RecordingState, key: string, folder: string | null): RecordingChange {
  const announcedPorts = s.announcedPorts[key] ? s.announcedPorts : { ...s.announcedPorts, [key]: true as const };
  if ((s.sessionFoldersByPort[key] ?? null) === folder) return { announcedPorts };
  return { ...(folder === null ? stopped(s, key) : started(s, key, folder)), announcedPorts };
}

/**
 * What a session taken in changes: its place now and last as the answer names them, unless an
 * announcement heard since named a newer place (then only a last folder the window does not know yet).
 */
export function tookInRecording(
  s: RecordingState,
  key: string,
  folder: string | null,
  lastFolder: string | null,
): RecordingChange {
  const knowsLast = Object.hasOwn(s.lastLoggingFolderByPort, key);
  if (s.announcedPorts[key]) {
    return lastFolder === null || knowsLast ? {} : { lastLoggingFolderByPort: withFolder(s.lastLoggingFolderByPort, key, lastFolder) };
  }
  const place: RecordingChange =
    (s.sessionFoldersByPort[key] ?? null) === folder ? {} : folder === null ? stopped(s, key) : started(s, key, folder);
  if (lastFolder === null) return place;
  return { ...place, lastLoggingFolderByPort: withFolder(place.lastLoggingFolderByPort ?? s.lastLoggingFolderByPort, key, lastFolder) };
}

export const useRecordingStore = create<RecordingState & RecordingActions>()((set) => ({
  ...initialRecordingState,
  setLoggingFolder: (key, folder) => set((s) => started(s, key, folder)),
  clearLoggingFolder: (key) => set((s) => stopped(s, key)),
  followRecording: (key, folder) => set((s) => followedRecording(s, key, folder)),
  takeInRecording: (key, folder, lastFolder) => set((s) => tookInRecording(s, key, folder, lastFolder)),
  // The native side goes on recording (and writes again once it can): only the failure is kept.
  recordingFailed: (key, error) => set((s) => ({ recordingErrorByPort: { ...s.recordingErrorByPort, [key]: error } })),
  recordingResumed: (key) => set((s) => ({ recordingErrorByPort: withoutKey(s.recordingErrorByPort, key) })),
  forgetSession: (key) =>
    set((s) => ({
      ...toStore(forgetSession(mapsOf(s), key)),
      recordingErrorByPort: withoutKey(s.recordingErrorByPort, key),
      keptFolderByPort: withoutKey(s.keptFolderByPort, key),
    })),
  renameLoggingFolder: (oldFolder, newFolder) => set((s) => toStore(replaceInBoth(mapsOf(s), oldFolder, newFolder))),
  followFolderMove: (from, to) =>
    set((s) => ({
      sessionFoldersByPort: followMove(s.sessionFoldersByPort, from, to),
      lastLoggingFolderByPort: followMove(s.lastLoggingFolderByPort, from, to),
      keptFolderByPort: followMove(s.keptFolderByPort, from, to),
    })),
  setSaveDialog: (saveDialog) => set({ saveDialog }),
}));
