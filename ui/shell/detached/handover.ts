// The detached window's one read of its hand-over record.
import { useActiveSessionStore } from "../../session/store/activeSessionStore";
import { useRecordingStore } from "../../session/store/recordingStore";
import { lineByteCounts, newLiveRecord, nextIndexAfter, useSessionStore } from "../../session/store/sessionStore";
import type { SessionRecord } from "../../session/store/sessionTypes";
import { pane_snapshot_key, parsePaneSnapshot, type PaneSnapshot } from "../paneSnapshot";
import { readText, removeKey } from "../../common/storage";
import { showFontSize, showTheme } from "../appearance";
import { shellSettings } from "../preferences";

export interface DetachedStart {
  record: SessionRecord;
  sessionFolderPath: string | null;
  isLogging: boolean;
  lastLoggingFolder: string | null;
}

/** Reads and removes the record (a reload finds nothing), and applies its theme and the stored font size. */
export function takeHandover(sessionKey: string): PaneSnapshot | null {
  const storageKey = pane_snapshot_key(sessionKey);
  const text = readText(storageKey);
  if (text === null) return null;
  removeKey(storageKey);
  const snapshot = parsePaneSnapshot(text);
  if (!snapshot) return null;
  if (snapshot.theme === "dark" || snapshot.theme === "light") showTheme(snapshot.theme);
  showFontSize(shellSettings.terminalFontSize.read());
  return snapshot;
}

export function detachedStart(sessionKey: string, snapshot: PaneSnapshot | null, now: number): DetachedStart {
  const base: SessionRecord = newLiveRecord(
    sessionKey,
    { baudRate: 0, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" },
    now,
  );
  if (!snapshot) return { record: base, sessionFolderPath: null, isLogging: false, lastLoggingFolder: null };
  const { rxBytes, txBytes } = lineByteCounts(snapshot.lines);
  return {
    record: {
      ...base,
      portName: snapshot.sessionKey,
      baudRate: snapshot.baudRate,
      dataBits: snapshot.dataBits,
      parity: snapshot.parity,
      stopBits: snapshot.stopBits,
      status: snapshot.status,
      lines: snapshot.lines,
      connectedAt: snapshot.connectedAt > 0 ? snapshot.connectedAt : (snapshot.lines[0]?.ts ?? now),
      rxBytes,
      txBytes,
      nextLineIndex: nextIndexAfter(snapshot.lines),
      // Chunks numbered after this one that the window did not hear are asked for (see chunkGaps).
      lastSeq: snapshot.lastSeq,
      recording: snapshot.recording,
      lineBuffer: snapshot.lineBuffer,
    },
    sessionFolderPath: snapshot.sessionFolderPath,
    isLogging: snapshot.isLogging,
    lastLoggingFolder: snapshot.lastLoggingFolder,
  };
}

/**
 * Makes the window's stores hold its one session as the hand-over left it: the record, where it
 * records, and that it is the session shown. A stop here keeps the notes and comments on the folder.
 */
export function putDetachedStart(sessionKey: string, start: DetachedStart): void {
  useSessionStore.getState().putSession(sessionKey, start.record);
  const { sessionFolderPath, isLogging, lastLoggingFolder } = start;
  useRecordingStore.setState({
    afterStop: "keep-folder",
    sessionFoldersByPort: isLogging && sessionFolderPath !== null ? { [sessionKey]: sessionFolderPath } : {},
    lastLoggingFolderByPort: lastLoggingFolder !== null ? { [sessionKey]: lastLoggingFolder } : {},
  });
  useActiveSessionStore.getState().setActiveSession(sessionKey);
}
