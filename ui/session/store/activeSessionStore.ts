// Which session the window shows, where each live session records, and the panel switches and plot
// channels of the shown session (they reset when another session is shown).
import { create } from "zustand";
import type { PlotChannel } from "./plotChannel";
import { forgetSession, replaceInBoth, startRecording, stopRecording, withoutKey } from "./loggingFolders";
import type { FolderMap, RecordingMaps } from "./loggingFolders";

export interface ActiveSessionState {
  activeSessionKey: string | null;
  /** Session key → the folder it is recording into now. */
  sessionFoldersByPort: FolderMap;
  /** Session key → the folder it recorded into last ("Resume"). */
  lastLoggingFolderByPort: FolderMap;
  /** Session key → why writes into its recording failed lately, until recording is started or stopped. */
  recordingErrorByPort: FolderMap;
  showNotes: boolean;
  showComments: boolean;
  plotChannels: PlotChannel[];
}

export interface ActiveSessionActions {
  setActiveSession: (key: string | null) => void;
  setLoggingFolder: (key: string, folder: string) => void;
  clearLoggingFolder: (key: string) => void;
  recordingFailed: (key: string, error: string) => void;
  forgetSession: (key: string) => void;
  renameLoggingFolder: (oldFolder: string, newFolder: string) => void;
  toggleNotes: () => void;
  toggleComments: () => void;
  setPlotChannels: (channels: PlotChannel[]) => void;
}

export const initialActiveSessionState: ActiveSessionState = {
  activeSessionKey: null,
  sessionFoldersByPort: {},
  lastLoggingFolderByPort: {},
  recordingErrorByPort: {},
  showNotes: false,
  showComments: false,
  plotChannels: [],
};

function mapsOf(s: ActiveSessionState): RecordingMaps {
  return { loggingFolders: s.sessionFoldersByPort, lastLoggingFolders: s.lastLoggingFolderByPort };
}

function toStore(maps: RecordingMaps): Pick<ActiveSessionState, "sessionFoldersByPort" | "lastLoggingFolderByPort"> {
  return { sessionFoldersByPort: maps.loggingFolders, lastLoggingFolderByPort: maps.lastLoggingFolders };
}

export const useActiveSessionStore = create<ActiveSessionState & ActiveSessionActions>()((set) => ({
  ...initialActiveSessionState,
  setActiveSession: (key) =>
    set((s) =>
      s.activeSessionKey === key
        ? s
        : { activeSessionKey: key, showNotes: false, showComments: false, plotChannels: [] },
    ),
  setLoggingFolder: (key, folder) =>
    set((s) => ({
      ...toStore(startRecording(mapsOf(s), key, folder)),
      recordingErrorByPort: withoutKey(s.recordingErrorByPort, key),
    })),
  clearLoggingFolder: (key) =>
    set((s) => ({
      ...toStore(stopRecording(mapsOf(s), key)),
      recordingErrorByPort: withoutKey(s.recordingErrorByPort, key),
    })),
  // The native side goes on recording (and writes again once it can): only the failure is kept.
  recordingFailed: (key, error) => set((s) => ({ recordingErrorByPort: { ...s.recordingErrorByPort, [key]: error } })),
  forgetSession: (key) =>
    set((s) => ({
      ...toStore(forgetSession(mapsOf(s), key)),
      recordingErrorByPort: withoutKey(s.recordingErrorByPort, key),
    })),
  renameLoggingFolder: (oldFolder, newFolder) => set((s) => toStore(replaceInBoth(mapsOf(s), oldFolder, newFolder))),
  toggleNotes: () => set((s) => ({ showNotes: !s.showNotes })),
  toggleComments: () => set((s) => ({ showComments: !s.showComments })),
  setPlotChannels: (plotChannels) => set({ plotChannels }),
}));
