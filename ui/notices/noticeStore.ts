// Notices, updates and help: what the main window knows of its own version, what it has been told
// and which of its notice, update, help and walkthrough layers are showing.
import { create } from "zustand";
import type { Notice } from "../bindings/records";
import type { UpdateInfo } from "./updateFlow";

export type WalkthroughMode = "closed" | "first-run" | "help";

export interface NoticeState {
  /** The running program's version; empty until it is read. */
  installedVersion: string;
  /** The live state of "Check automatically"; both timers follow it. */
  autoCheck: boolean;
  notice: Notice | null;
  offeredUpdate: UpdateInfo | null;
  updateDialogOpen: boolean;
  helpOpen: boolean;
  walkthrough: WalkthroughMode;
  setInstalledVersion: (version: string) => void;
  patch: (partial: Partial<Omit<NoticeState, "patch" | "setInstalledVersion">>) => void;
}

export const useNoticeStore = create<NoticeState>()((set) => ({
  installedVersion: "",
  autoCheck: true,
  notice: null,
  offeredUpdate: null,
  updateDialogOpen: false,
  helpOpen: false,
  walkthrough: "closed",
  setInstalledVersion: (installedVersion) => set({ installedVersion }),
  patch: (partial) => set(partial),
}));
