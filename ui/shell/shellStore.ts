// State of the main window's root view: toolbar choices, appearance, side panel, error bar and the
// bookkeeping of the open sessions. Stored preferences are put in once, when the root view is created.
import { create } from "zustand";
import type { VaultNode } from "../bindings/records";
import { DEFAULT_BAUD, type Preferences, type RailView, type Theme } from "./preferences";
import type { PlotChannel } from "./shellTypes";

export interface ShellState {
  // toolbar
  selectedPort: string;
  baudRate: number;
  dataBits: number;
  parity: string;
  stopBits: number;
  flowControl: string;
  // window
  errorText: string | null;
  railView: RailView | null;
  sidebarWidth: number;
  settingsOpen: boolean;
  // appearance and settings
  theme: Theme;
  rxColourChannel: number;
  terminalFontSize: number;
  defaultBaudRate: number;
  autoLogEnabled: boolean;
  installedVersion: string;
  wsClientCount: number;
  wsBindError: string | null;
  wsEnabled: boolean;
  wsPort: number;
  wsPortInput: string;
  // vault (held here until the vault browser brings its own store)
  vaultPath: string;
  vaultTree: VaultNode[];
  orphans: string[] | null;
  // sessions
  activeSessionKey: string | null;
  sessionFoldersByPort: Record<string, string>;
  lastLoggingFolderByPort: Record<string, string>;
  /** Why a port's recording stopped by itself, until it records again. */
  recordingErrorByPort: Record<string, string>;
  showNotes: boolean;
  showComments: boolean;
  plotChannels: PlotChannel[];
}

export interface ShellActions {
  hydrate: (prefs: Preferences) => void;
  patch: (partial: Partial<ShellState>) => void;
  setError: (text: string | null) => void;
  setActiveSession: (key: string | null) => void;
  setLoggingFolder: (key: string, folder: string) => void;
  clearLoggingFolder: (key: string) => void;
  recordingFailed: (key: string, error: string) => void;
  forgetSession: (key: string) => void;
  renameLoggingFolder: (oldFolder: string, newFolder: string) => void;
}

export const initialShellState: ShellState = {
  selectedPort: "",
  baudRate: DEFAULT_BAUD,
  dataBits: 8,
  parity: "none",
  stopBits: 1,
  flowControl: "none",
  errorText: null,
  railView: "vault",
  sidebarWidth: 260,
  settingsOpen: false,
  theme: "dark",
  rxColourChannel: 3,
  terminalFontSize: 13,
  defaultBaudRate: DEFAULT_BAUD,
  autoLogEnabled: true,
  installedVersion: "",
  wsClientCount: 0,
  wsBindError: null,
  wsEnabled: true,
  wsPort: 7825,
  wsPortInput: "7825",
  vaultPath: "",
  vaultTree: [],
  orphans: null,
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

export const useShellStore = create<ShellState & ShellActions>()((set) => ({
  ...initialShellState,
  hydrate: (prefs) =>
    set({
      baudRate: prefs.defaultBaudRate,
      theme: prefs.theme,
      rxColourChannel: prefs.rxColourChannel,
      terminalFontSize: prefs.terminalFontSize,
      defaultBaudRate: prefs.defaultBaudRate,
      railView: prefs.railView,
      sidebarWidth: prefs.sidebarWidth,
      autoLogEnabled: prefs.autoLogEnabled,
      wsEnabled: prefs.wsEnabled,
      wsPort: prefs.wsPort,
      wsPortInput: prefs.wsPortInput,
    }),
  patch: (partial) => set(partial),
  setError: (text) => set({ errorText: text }),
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
      errorText: `${key}: recording stopped: ${error}`,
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
}));
