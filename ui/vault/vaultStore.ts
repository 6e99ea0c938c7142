// The vault as the window knows it: its folder, its tree and the automatic recordings left unfinished.
import { create } from "zustand";
import type { VaultNode } from "../bindings/records";

export interface VaultState {
  vaultPath: string;
  vaultTree: VaultNode[];
  /** Unfinished automatic recordings found at start; null until a scan finds some. */
  orphans: string[] | null;
  setVaultPath: (path: string) => void;
  setVaultTree: (tree: VaultNode[]) => void;
  setOrphans: (orphans: string[] | null) => void;
}

export const initialVaultState = {
  vaultPath: "",
  vaultTree: [] as VaultNode[],
  orphans: null,
};

export const useVaultStore = create<VaultState>()((set) => ({
  ...initialVaultState,
  setVaultPath: (vaultPath) => set({ vaultPath }),
  setVaultTree: (vaultTree) => set({ vaultTree }),
  setOrphans: (orphans) => set({ orphans }),
}));
