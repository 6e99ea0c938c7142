// State of the main window's chrome: toolbar choices, appearance, side panel and the WebSocket
// server (the error bar is `common/windowError.ts`). Stored preferences are put in once, when the
// root view is created; each is a field of its own name (`shellSettings` in `preferences.ts`).
import { create } from "zustand";
import { DEFAULT_BAUD, initialPreferences, type Preferences } from "./preferences";

export interface ShellState extends Preferences {
  // toolbar
  selectedPort: string;
  baudRate: number;
  dataBits: number;
  parity: string;
  stopBits: number;
  flowControl: string;
  // window
  settingsOpen: boolean;
  // the scripting server as it runs
  wsClientCount: number;
  wsBindError: string | null;
}

export interface ShellActions {
  hydrate: (prefs: Preferences) => void;
  patch: (partial: Partial<ShellState>) => void;
}

export const initialShellState: ShellState = {
  ...initialPreferences,
  selectedPort: "",
  baudRate: DEFAULT_BAUD,
  dataBits: 8,
  parity: "none",
  stopBits: 1,
  flowControl: "none",
  settingsOpen: false,
  wsClientCount: 0,
  wsBindError: null,
};

export const useShellStore = create<ShellState & ShellActions>()((set) => ({
  ...initialShellState,
  // The toolbar's baud rate starts at the stored default.
  hydrate: (prefs) => set({ ...prefs, baudRate: prefs.defaultBaudRate }),
  patch: (partial) => set(partial),
}));
