// The main window follows the sessions every other window opens and closes: a port opened elsewhere gets
// a tab (while the window has room), a session closed elsewhere loses its tab, one lost for good stays
// with nothing claiming to record, and a port opened again gets a fresh tab instead of the old one's. A
// window that missed events asks the program what it holds instead of guessing.
import { get_open_sessions } from "../bindings/commands";
import type { OpenSession, SessionClosedPayload, VaultNode } from "../bindings/records";
import { awaitChunks, takeAwaitedChunks } from "../session/store/awaitedChunks";
import { useActiveSessionStore } from "../session/store/activeSessionStore";
import type { SessionFollower } from "../session/store/sessionFeed";
import {
  endOf,
  isOpeningHere,
  noteEnded,
  noteOpening,
  openingOf,
  stepOnClosed,
  stepOnHeld,
  stepOnOpened,
  type EndReason,
  type ShownTab,
} from "../session/store/sessionOpenings";
import { recordOf, useSessionStore } from "../session/store/sessionStore";
import { markOpeningLost, openRecordedSession, removeTab } from "../session/sessionActions";
import { takeInOpenSessions, takeInSessionOf } from "./openSessions";

const sessions = () => useSessionStore.getState();
const active = () => useActiveSessionStore.getState();

function tabOf(key: string): ShownTab | undefined {
  const record = recordOf(sessions().sessions, key);
  if (record === undefined) return undefined;
  return { live: record.status !== "historical", opening: openingOf(key) };
}

/** An opening of `key` ended: a tab that shows it goes (closed) or stays with nothing recording (lost). */
function followEnd(key: string, opening: number, reason: EndReason): void {
  const step = stepOnClosed(tabOf(key), opening, reason);
  if (step === "remove") removeTab(key);
  if (step === "end") markOpeningLost(key, opening);
}

/** Tabs just taken in for an opening whose end was heard while they were being made. */
function followEndsHeardMeanwhile(): void {
  for (const key of [...sessions().sessions.keys()]) {
    const opening = openingOf(key);
    const reason = opening === undefined ? undefined : endOf(opening);
    if (opening !== undefined && reason !== undefined) followEnd(key, opening, reason);
  }
}

// Take-ins run one after another, so two openings heard together are read once each.
let takingIn: Promise<unknown> = Promise.resolve();

function queued<T>(step: () => Promise<T>): Promise<T> {
  const done = takingIn.then(step).finally(followEndsHeardMeanwhile);
  takingIn = done.catch(() => undefined);
  return done;
}

/** Sets each live tab right by what the program holds now; answers false when it could not be asked. */
async function followHeld(): Promise<boolean> {
  let open: OpenSession[];
  try {
    open = await get_open_sessions();
  } catch (failure) {
    console.error("Reading the open sessions failed:", failure);
    return false;
  }
  for (const key of [...sessions().sessions.keys()]) {
    const opening = openingOf(key);
    const held = open.find((session) => session.portName === key)?.openingId;
    const lost = opening !== undefined && endOf(opening) === "lost";
    const step = stepOnHeld(tabOf(key), held, lost);
    if (step === "note" && held !== undefined) noteOpening(key, held);
    if (step === "remove" || step === "replace") removeTab(key);
  }
  return true;
}

/** The main window's follower of sessions opened and closed by any window. */
export function followSessions(isGone: () => boolean): SessionFollower {
  return {
    opened(session: OpenSession) {
      const key = session.portName;
      const ended = endOf(session.openingId) !== undefined;
      const step = stepOnOpened(tabOf(key), session.openingId, isOpeningHere(key), ended);
      if (step === "none") return;
      if (step === "note") {
        noteOpening(key, session.openingId);
        return;
      }
      if (step === "replace") removeTab(key);
      // Its data follows this event: kept back from now on for the tab.
      awaitChunks(key);
      void queued(async () => {
        await takeInOpenSessions(isGone);
        // Not taken in (no room, or closed meanwhile): nothing is kept for it.
        if (recordOf(sessions().sessions, key) === undefined) takeAwaitedChunks(key);
      });
    },
    closed(payload: SessionClosedPayload) {
      noteEnded(payload.openingId, payload.reason);
      followEnd(payload.port, payload.openingId, payload.reason);
    },
    missed() {
      void queued(async () => {
        if (await followHeld()) await takeInOpenSessions(isGone);
      });
    },
  };
}

/** Takes in the sessions the program holds (see `takeInOpenSessions`), after any take-in under way. */
export function takeInHeldSessions(isGone: () => boolean, dataLive?: Promise<unknown>): Promise<void> {
  return queued(() => takeInOpenSessions(isGone, dataLive));
}

/**
 * Shows the session the program holds under `port` in a tab, whatever the session limit: taken in when
 * the window has none. Answers whether it is shown.
 */
export function showHeldSession(port: string, isGone: () => boolean = () => false): Promise<boolean> {
  return queued(async () => {
    const shown = await takeInSessionOf(port, isGone);
    if (shown) active().setActiveSession(port);
    return shown;
  });
}

/** The port whose session records into `folder` now, or null (also when the program cannot be asked). */
async function portRecordingInto(folder: string): Promise<string | null> {
  try {
    return (await get_open_sessions()).find((session) => session.relFolderPath === folder)?.portName ?? null;
  } catch {
    return null;
  }
}

/**
 * A session row of the vault browser: the live session when a port records into it now (its tab, taken
 * in when the window has none, whatever the session limit), else the recording, read-only.
 */
export async function openVaultSession(node: Pick<VaultNode, "id" | "name">): Promise<void> {
  if (recordOf(sessions().sessions, node.id) === undefined) {
    const port = await portRecordingInto(node.id);
    if (port !== null && (await showHeldSession(port))) return;
  }
  await openRecordedSession(node);
}
