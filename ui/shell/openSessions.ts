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
import { noteOpening } from "../session/store/sessionOpenings";

const sessions = () => useSessionStore.getState();
const active = () => useActiveSessionStore.getState();

/**
 * The session's recording place now and last as the answer gives them (the last one is what a stopped
 * session offers to resume), unless the native side announced a newer place.
 */
function takeInRecordingPlace(held: OpenSession): void {
  useRecordingStore.getState().takeInRecording(held.portName, held.relFolderPath, held.lastRelFolderPath);
}

/**
 * A detached window's one session as the program holds it: where it records, should it have changed
 * between the pop-out's hand-over and the window's subscription to the announcements, and which opening
 * it is. Answers the session, undefined when the program holds none under the
 * key (it was closed), null when it could not be asked. With `opening`, a session of another opening is
 * answered but not taken in (the window's was closed and the port opened again).
 */
export async function takeInOwnSession(
  key: string,
  isGone: () => boolean,
  opening?: number,
): Promise<OpenSession | undefined | null> {
  let held: OpenSession | undefined;
  try {
    held = (await get_open_sessions()).find((session) => session.portName === key);
  } catch {
    return null; // the hand-over's place stays
  }
  if (held === undefined || isGone() || (opening !== undefined && held.openingId !== opening)) return held;
  takeInRecordingPlace(held);
  noteOpening(key, held.openingId);
  return held;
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
 * meanwhile, while the window has fewer than `limit` tabs; shows the first when none is shown. Tabs come
 * in the order of `held`, the order the ports were opened, and count their time connected from the
 * port's opening.
 */
export function takeInSessions(
  held: readonly OpenSession[],
  recordings: readonly (LogEntry[] | null)[],
  histories: readonly (SessionHistory | null)[],
  limit: number = max_sessions,
): void {
  held.forEach((session, at) => {
    const key = session.portName;
    const heard = takeAwaitedChunks(key);
    const history = histories[at];
    if (!history || recordOf(sessions().sessions, key) !== undefined || sessions().sessions.size >= limit) return;
    const { baudRate, dataBits, parity, stopBits, flowControl } = session;
    const settings = { baudRate, dataBits, parity, stopBits, flowControl };
    sessions().putSession(
      key,
      recordFromHistory(key, settings, history, recordings[at] ?? null, heard, session.openedAt),
    );
    noteOpening(key, session.openingId);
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
  await readAndTakeIn(held, isGone, read, readKept);
}

/**
 * Reads what the program kept of `held` and their recordings (their chunks awaited), then adds their tabs
 * while under `limit`.
 */
async function readAndTakeIn(
  held: readonly OpenSession[],
  isGone: () => boolean,
  read: ReadRecording,
  readKept: ReadHistory,
  limit = max_sessions,
): Promise<void> {
  const histories = await Promise.all(held.map((session) => (isGone() ? null : readKept(session.portName))));
  const recordings = await Promise.all(
    held.map((session) => (session.relFolderPath === null || isGone() ? null : read(session.relFolderPath))),
  );
  if (isGone()) {
    held.forEach((session) => takeAwaitedChunks(session.portName));
    return;
  }
  takeInSessions(held, recordings, histories, limit);
}

/**
 * Takes in the session the program holds under `port` whatever the session limit (the vault browser's
 * row of its recording opens it live); answers whether the window shows it now.
 */
export async function takeInSessionOf(
  port: string,
  isGone: () => boolean,
  read: ReadRecording = readRecording,
  readKept: ReadHistory = readHistory,
): Promise<boolean> {
  if (recordOf(sessions().sessions, port) !== undefined) return true;
  awaitChunks(port);
  let held: OpenSession | undefined;
  try {
    held = (await get_open_sessions()).find((session) => session.portName === port);
  } catch (failure) {
    console.error("Reading the open sessions failed:", failure);
  }
  if (held === undefined) {
    takeAwaitedChunks(port);
    return false;
  }
  await readAndTakeIn([held], isGone, read, readKept, Number.POSITIVE_INFINITY);
  return recordOf(sessions().sessions, port) !== undefined;
}
