// The vault as the window knows it: its folder, its tree, the automatic recordings left unfinished
// and the main window's save dialog.
import { create } from "zustand";
import type { VaultNode } from "../bindings/records";

/** The save dialog of an automatic recording, opened by closing its tab or from its recording bar. */
export interface SaveAutoLogState {
  portName: string;
  autoLogPath: string;
  value: string;
  closeAfter: boolean;
}

export interface VaultState {
  vaultPath: string;
  vaultTree: VaultNode[];
  /** Unfinished automatic recordings found at start; null until a scan finds some. */
  orphans: string[] | null;
  saveDialog: SaveAutoLogState | null;
  setVaultPath: (path: string) => void;
  setVaultTree: (tree: VaultNode[]) => void;
  setOrphans: (orphans: string[] | null) => void;
  setSaveDialog: (dialog: SaveAutoLogState | null) => void;
}

export const initialVaultState = {
  vaultPath: "",
  vaultTree: [] as VaultNode[],
  orphans: null,
  saveDialog: null,
};

export const useVaultStore = create<VaultState>()((set) => ({
  ...initialVaultState,
  setVaultPath: (vaultPath) => set({ vaultPath }),
  setVaultTree: (vaultTree) => set({ vaultTree }),
  setOrphans: (orphans) => set({ orphans }),
  setSaveDialog: (saveDialog) => set({ saveDialog }),
}));
