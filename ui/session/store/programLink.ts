// Whether the program that serves this window still answers it (the transport's link), kept where the
// views read it, with whether the window's events were cut off for a while since the page started: it
// then missed what happened meanwhile. While the link is down the window claims nothing live: no session
// shows as connected or recording.
import { create } from "zustand";
import { linkState, onEventGap, onLinkChange, type LinkState } from "../../bindings/transport";
import type { SessionStatus } from "./sessionTypes";

export interface ProgramLinkState {
  link: LinkState;
  /** Events were missed (the link was down, or only the event socket) since the page started, or since the user dismissed that. */
  missedEvents: boolean;
  dismissMissedEvents: () => void;
}

export const useProgramLink = create<ProgramLinkState>()((set) => ({
  link: linkState(),
  missedEvents: false,
  dismissMissedEvents: () => set({ missedEvents: false }),
}));

/** Keeps the store on the transport's link; returns the function that stops it. */
export function watchProgramLink(): () => void {
  const take = (link: LinkState) =>
    useProgramLink.setState((s) => ({ link, missedEvents: s.missedEvents || link !== "up" }));
  take(linkState());
  const stopLink = onLinkChange(take);
  const stopGaps = onEventGap(() => useProgramLink.setState({ missedEvents: true }));
  return () => {
    stopLink();
    stopGaps();
  };
}

/** Whether the program answers this window, so that it may show sessions as live and recording. */
export function useProgramReachable(): boolean {
  return useProgramLink((s) => s.link === "up");
}

/** What a window shows of a session's status: a live session is "unreachable" while the program does not answer. */
export function shownStatus(status: SessionStatus, reachable: boolean): SessionStatus | "unreachable" {
  return reachable || status === "historical" ? status : "unreachable";
}

/** What a window says of a session it cannot reach. */
export const UNREACHABLE_TITLE = "Not reachable: the program behind this page does not answer";
