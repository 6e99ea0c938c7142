// Notices, updates and help: what the window knows of its own version and what it has been told.
import { create } from "zustand";

export interface NoticeState {
  /** The running program's version; empty until it is read. */
  installedVersion: string;
  setInstalledVersion: (version: string) => void;
}

export const useNoticeStore = create<NoticeState>()((set) => ({
  installedVersion: "",
  setInstalledVersion: (installedVersion) => set({ installedVersion }),
}));
