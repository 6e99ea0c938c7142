// A detached window follows its one session as every window does: a reset or a reconnect goes on in it,
// a session lost for good stays with nothing claiming to record, and a session closed by another window
// (or closed and opened again there) is over here: the window says so instead of acting on a port that
// is no longer its session's. After missed events it asks the program whether its session is still open.
import type { SessionFollower } from "../../session/store/sessionFeed";
import {
  endOf,
  noteEnded,
  noteOpening,
  openingOf,
  stepOnClosed,
  stepOnHeld,
  stepOnOpened,
} from "../../session/store/sessionOpenings";
import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { markOpeningLost } from "../../session/sessionActions";
import { takeInOwnSession } from "../openSessions";

export function followOwnSession(key: string, onClosed: () => void, isGone: () => boolean): SessionFollower {
  const tab = () => {
    const record = recordOf(useSessionStore.getState().sessions, key);
    return record && { live: record.status !== "historical", opening: openingOf(key) };
  };
  return {
    opened(session) {
      const ended = endOf(session.openingId) !== undefined;
      const step = stepOnOpened(tab(), session.openingId, false, ended);
      if (step === "note") noteOpening(key, session.openingId);
      if (step === "replace") onClosed();
    },
    closed(payload) {
      noteEnded(payload.openingId, payload.reason);
      const step = stepOnClosed(tab(), payload.openingId, payload.reason);
      if (step === "remove") onClosed();
      if (step === "end") markOpeningLost(key, payload.openingId);
    },
    missed() {
      const shown = openingOf(key);
      const lost = shown !== undefined && endOf(shown) === "lost";
      if (tab()?.live !== true || lost) return;
      void takeInOwnSession(key, isGone, shown).then((held) => {
        if (isGone() || held === null) return;
        if (stepOnHeld(tab(), held?.openingId, false) !== "note") onClosed();
      });
    },
  };
}
