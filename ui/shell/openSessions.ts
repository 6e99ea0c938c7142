// A page that starts while the program already holds sessions (after a reload, or as a second page)
// takes them in as tabs, with their recording, so that no port stays held without a tab.
import { get_open_sessions } from "../bindings/commands";
import type { OpenSession } from "../bindings/records";
import { max_sessions } from "./constants";
import { recordOf, useSessionStore } from "../session/store/sessionStore";
import { useActiveSessionStore } from "../session/store/activeSessionStore";
import { useRecordingStore } from "../session/store/recordingStore";

const sessions = () => useSessionStore.getState();
const active = () => useActiveSessionStore.getState();

/** The session's recording place as the answer gives it, unless the native side announced a newer one. */
function takeInRecordingPlace(held: OpenSession): void {
  const recording = useRecordingStore.getState();
  const key = held.portName;
  if (recording.announcedPorts[key] || (recording.sessionFoldersByPort[key] ?? null) === held.relFolderPath) return;
  if (held.relFolderPath === null) recording.clearLoggingFolder(key);
  else recording.setLoggingFolder(key, held.relFolderPath);
}

/** Adds a tab for each held session the window does not show yet, up to the session limit. */
export function takeInSessions(open: readonly OpenSession[]): void {
  for (const held of open) {
    const key = held.portName;
    if (recordOf(sessions().sessions, key) !== undefined) continue;
    if (sessions().sessions.size >= max_sessions) return;
    const { baudRate, dataBits, parity, stopBits, flowControl } = held;
    sessions().addSession(key, { baudRate, dataBits, parity, stopBits, flowControl });
    if (held.status === "waiting") sessions().setStatus(key, "waiting");
    takeInRecordingPlace(held);
    if (active().activeSessionKey === null) active().setActiveSession(key);
  }
}

/**
 * A detached window's one session: where it records now, should it have changed between the pop-out's
 * hand-over and the window's subscription to the announcements.
 */
export async function takeInOwnRecordingPlace(key: string, isGone: () => boolean): Promise<void> {
  let held: OpenSession | undefined;
  try {
    held = (await get_open_sessions()).find((session) => session.portName === key);
  } catch {
    return; // the hand-over's place stays
  }
  if (held !== undefined && !isGone()) takeInRecordingPlace(held);
}

export async function takeInOpenSessions(isGone: () => boolean): Promise<void> {
  let open: OpenSession[];
  try {
    open = await get_open_sessions();
  } catch (failure) {
    console.error("Reading the open sessions failed:", failure);
    return;
  }
  if (!isGone()) takeInSessions(open);
}
