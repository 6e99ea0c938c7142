// State of the main window's chrome: toolbar choices, appearance, side panel and the WebSocket
// server (the error bar is `common/windowError.ts`). Stored preferences are put in once, when the
// root view is created.
import { create } from "zustand";
import { DEFAULT_BAUD, shellSettings, type Preferences, type RailView, type Theme } from "./preferences";

export interface ShellState {
  // toolbar
  selectedPort: string;
  baudRate: number;
  dataBits: number;
  parity: string;
  stopBits: number;
  flowControl: string;
  // window
  railView: RailView | null;
  sidebarWidth: number;
  settingsOpen: boolean;
  // appearance and settings
  theme: Theme;
  rxColourChannel: number;
  terminalFontSize: number;
  defaultBaudRate: number;
  autoLogEnabled: boolean;
  wsClientCount: number;
  wsBindError: string | null;
  wsEnabled: boolean;
  wsPort: number;
  wsPortInput: string;
}

export interface ShellActions {
  hydrate: (prefs: Preferences) => void;
  patch: (partial: Partial<ShellState>) => void;
}

export const initialShellState: ShellState = {
  selectedPort: "",
  baudRate: DEFAULT_BAUD,
  dataBits: 8,
  parity: "none",
  stopBits: 1,
  flowControl: "none",
  railView: shellSettings.railView.fallback,
  sidebarWidth: shellSettings.sidebarWidth.fallback,
  settingsOpen: false,
  theme: "dark",
  rxColourChannel: shellSettings.rxColourChannel.fallback,
  terminalFontSize: shellSettings.terminalFontSize.fallback,
  defaultBaudRate: shellSettings.defaultBaudRate.fallback,
  autoLogEnabled: shellSettings.autoLogEnabled.fallback,
  wsClientCount: 0,
  wsBindError: null,
  wsEnabled: shellSettings.wsEnabled.fallback,
  wsPort: shellSettings.wsPort.fallback,
  wsPortInput: String(shellSettings.wsPort.fallback),
};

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
}));
