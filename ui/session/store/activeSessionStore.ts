// Which session the window shows, where each live session records, and the panel switches and plot
// channels of the shown session (they reset when another session is shown).
import { create } from "zustand";
import type { PlotChannel } from "./plotChannel";

export interface ActiveSessionState {
  activeSessionKey: string | null;
  /** Session key → the folder it is recording into now. */
  sessionFoldersByPort: Record<string, string>;
  /** Session key → the folder it recorded into last ("Resume"). */
  lastLoggingFolderByPort: Record<string, string>;
  /** Session key → why its recording stopped by itself, until it records again. */
  recordingErrorByPort: Record<string, string>;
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

function without(map: Record<string, string>, key: string): Record<string, string> {
  if (!Object.hasOwn(map, key)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

function renameFirst(map: Record<string, string>, oldFolder: string, newFolder: string): Record<string, string> {
  const hit = Object.keys(map).find((k) => map[k] === oldFolder);
  return hit === undefined ? map : { ...map, [hit]: newFolder };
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
      sessionFoldersByPort: { ...s.sessionFoldersByPort, [key]: folder },
      lastLoggingFolderByPort: { ...s.lastLoggingFolderByPort, [key]: folder },
      recordingErrorByPort: without(s.recordingErrorByPort, key),
    })),
  clearLoggingFolder: (key) => set((s) => ({ sessionFoldersByPort: without(s.sessionFoldersByPort, key) })),
  recordingFailed: (key, error) =>
    set((s) => ({
      sessionFoldersByPort: without(s.sessionFoldersByPort, key),
      recordingErrorByPort: { ...s.recordingErrorByPort, [key]: error },
    })),
  forgetSession: (key) =>
    set((s) => ({
      sessionFoldersByPort: without(s.sessionFoldersByPort, key),
      lastLoggingFolderByPort: without(s.lastLoggingFolderByPort, key),
      recordingErrorByPort: without(s.recordingErrorByPort, key),
    })),
  renameLoggingFolder: (oldFolder, newFolder) =>
    set((s) => ({
      sessionFoldersByPort: renameFirst(s.sessionFoldersByPort, oldFolder, newFolder),
      lastLoggingFolderByPort: renameFirst(s.lastLoggingFolderByPort, oldFolder, newFolder),
    })),
  toggleNotes: () => set((s) => ({ showNotes: !s.showNotes })),
  toggleComments: () => set((s) => ({ showComments: !s.showComments })),
  setPlotChannels: (plotChannels) => set({ plotChannels }),
}));
