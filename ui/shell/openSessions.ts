// A page that starts while the program already holds sessions (after a reload, or as a second page)
// takes them in as tabs, with their recording, so that no port stays held without a tab. Each shows
// what the program kept of it and, older than that, what its recording holds, numbered as the native
// side numbers them, so that its line numbers (and the comments that name them) are the recording's.
import { get_open_sessions, get_session_chunks, read_log } from "../bindings/commands";
import type { LogEntry, OpenSession, SessionHistory } from "../bindings/records";
import { max_sessions } from "./constants";
import { recordOf, useSessionStore } from "../session/store/sessionStore";
import { useActiveSessionStore } from "../session/store/activeSessionStore";
import { useRecordingStore } from "../session/store/recordingStore";
import { awaitChunks, awaitEveryPort, takeAwaitedChunks } from "../session/store/awaitedChunks";
import { recordFromHistory } from "../session/store/recordedPast";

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

/** The held sessions the window does not show yet, up to the session limit. */
export function sessionsToTakeIn(open: readonly OpenSession[]): OpenSession[] {
  const room = max_sessions - sessions().sessions.size;
  return open.filter((held) => recordOf(sessions().sessions, held.portName) === undefined).slice(0, Math.max(0, room));
}

/** Reads a recording's log; null when there is none or it cannot be read. */
export type ReadRecording = (relFolderPath: string) => Promise<LogEntry[] | null>;

const readRecording: ReadRecording = async (folder) => {
  try {
    return await read_log(folder);
  } catch (failure) {
    console.error("Reading the recording of a session taken in failed:", failure);
    return null;
  }
};

/** Reads what the program kept of a session; null when it holds it no longer. */
export type ReadHistory = (portName: string) => Promise<SessionHistory | null>;

const readHistory: ReadHistory = async (portName) => {
  try {
    return await get_session_chunks(portName, 0);
  } catch (failure) {
    console.error("Reading the chunks of a session taken in failed:", failure);
    return null;
  }
};

/**
 * Adds a tab for each of `held` (the sessions `sessionsToTakeIn` chose, their chunks awaited), with what
 * the program kept of it (null: it is gone), the recording read for it (null: none) and the chunks heard
 * meanwhile; shows the first when none is shown.
 */
export function takeInSessions(
  held: readonly OpenSession[],
  recordings: readonly (LogEntry[] | null)[],
  histories: readonly (SessionHistory | null)[],
): void {
  held.forEach((session, at) => {
    const key = session.portName;
    const heard = takeAwaitedChunks(key);
    const history = histories[at];
    if (!history || recordOf(sessions().sessions, key) !== undefined || sessions().sessions.size >= max_sessions) return;
    const { baudRate, dataBits, parity, stopBits, flowControl } = session;
    const settings = { baudRate, dataBits, parity, stopBits, flowControl };
    sessions().putSession(key, recordFromHistory(key, settings, history, recordings[at] ?? null, heard, Date.now()));
    if (session.status === "waiting") sessions().setStatus(key, "waiting");
    takeInRecordingPlace(session);
    if (active().activeSessionKey === null) active().setActiveSession(key);
  });
}

/**
 * Takes in the sessions the program holds. Every port's data is kept back from the moment the page
 * hears data (`dataLive`) until each session's record is made, and what the program kept of each is
 * read after that moment, so each chunk is kept, heard, or both (and then shown once, by its number).
 */
export async function takeInOpenSessions(
  isGone: () => boolean,
  dataLive: Promise<unknown> = Promise.resolve(),
  read: ReadRecording = readRecording,
  readKept: ReadHistory = readHistory,
): Promise<void> {
  const endEveryPort = awaitEveryPort();
  let held: OpenSession[];
  try {
    await dataLive;
    held = sessionsToTakeIn(await get_open_sessions());
  } catch (failure) {
    endEveryPort();
    console.error("Reading the open sessions failed:", failure);
    return;
  }
  held.forEach((session) => awaitChunks(session.portName));
  endEveryPort();
  const histories = await Promise.all(held.map((session) => (isGone() ? null : readKept(session.portName))));
  const recordings = await Promise.all(
    held.map((session) => (session.relFolderPath === null || isGone() ? null : read(session.relFolderPath))),
  );
  if (isGone()) {
    held.forEach((session) => takeAwaitedChunks(session.portName));
    return;
  }
  takeInSessions(held, recordings, histories);
}
