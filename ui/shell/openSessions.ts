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

/** Adds a tab for each held session the window does not show yet, up to the session limit. */
export function takeInSessions(open: readonly OpenSession[]): void {
  for (const held of open) {
    const key = held.portName;
    if (recordOf(sessions().sessions, key) !== undefined) continue;
    if (sessions().sessions.size >= max_sessions) return;
    const { baudRate, dataBits, parity, stopBits, flowControl } = held;
    sessions().addSession(key, { baudRate, dataBits, parity, stopBits, flowControl });
    if (held.status === "waiting") sessions().setStatus(key, "waiting");
    if (held.relFolderPath !== null) useRecordingStore.getState().setLoggingFolder(key, held.relFolderPath);
    if (active().activeSessionKey === null) active().setActiveSession(key);
  }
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
