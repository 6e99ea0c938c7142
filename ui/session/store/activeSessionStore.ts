// Which session the window shows, and the panel switches and plot channels of the shown session (they
// reset when another session is shown). Where sessions record is `recordingStore.ts`.
import { create } from "zustand";
import type { PlotChannel } from "./plotChannel";

export interface ActiveSessionState {
  activeSessionKey: string | null;
  showNotes: boolean;
  showComments: boolean;
  plotChannels: PlotChannel[];
}

export interface ActiveSessionActions {
  setActiveSession: (key: string | null) => void;
  /** The shown session now goes by `newKey` (its recording moved): its panel switches stay. */
  followKey: (oldKey: string, newKey: string) => void;
  toggleNotes: () => void;
  toggleComments: () => void;
  setPlotChannels: (channels: PlotChannel[]) => void;
}

export const initialActiveSessionState: ActiveSessionState = {
  activeSessionKey: null,
  showNotes: false,
  showComments: false,
  plotChannels: [],
};

export const useActiveSessionStore = create<ActiveSessionState & ActiveSessionActions>()((set) => ({
  ...initialActiveSessionState,
  setActiveSession: (key) =>
    set((s) =>
      s.activeSessionKey === key
        ? s
        : { activeSessionKey: key, showNotes: false, showComments: false, plotChannels: [] },
    ),
  followKey: (oldKey, newKey) => set((s) => (s.activeSessionKey === oldKey ? { activeSessionKey: newKey } : s)),
  toggleNotes: () => set((s) => ({ showNotes: !s.showNotes })),
  toggleComments: () => set((s) => ({ showComments: !s.showComments })),
  setPlotChannels: (plotChannels) => set({ plotChannels }),
}));
