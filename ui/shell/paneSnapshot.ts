// The one-shot hand-over of a session from the main window to a detached pane window.
import type { SessionLine, SessionRecord, SessionStatus } from "../session/store/sessionTypes";
import { isPlainObject } from "../common/storage";

export const PANE_SNAPSHOT_PREFIX = "serial_pane_snapshot_";
export const HANDOVER_LINES = 5000;

export interface PaneSnapshot {
  sessionKey: string;
  theme: string;
  baudRate: number;
  dataBits: number;
  parity: string;
  stopBits: number;
  status: SessionStatus;
  /** When the port was opened (ms since the Unix epoch); 0 when unknown. */
  connectedAt: number;
  /** The last lines, each with its number in the recording. */
  lines: SessionLine[];
  /** The number of the last chunk the lines hold: the other window asks for what came after it. */
  lastSeq: number;
  /** The recording the session's line numbers count in. */
  recording: number;
  /** The received text after the last line end. */
  lineBuffer: string;
  sessionFolderPath: string | null;
  isLogging: boolean;
  lastLoggingFolder: string | null;
}

/** Storage key of a session's hand-over record: every character but ASCII letters and digits becomes "_". */
export function pane_snapshot_key(sessionKey: string): string {
  let out = "";
  for (let i = 0; i < sessionKey.length; i++) {
    const c = sessionKey.charCodeAt(i);
    const alnum = (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
    out += alnum ? sessionKey.charAt(i) : "_";
  }
  return PANE_SNAPSHOT_PREFIX + out;
}

export function buildPaneSnapshot(
  key: string,
  record: SessionRecord,
  theme: string,
  loggingFolder: string | undefined,
  lastLoggingFolder: string | undefined,
): PaneSnapshot {
  const historical = record.status === "historical";
  const folder = historical ? key : (loggingFolder ?? null);
  return {
    sessionKey: key,
    theme,
    baudRate: record.baudRate,
    dataBits: record.dataBits ?? 8,
    parity: record.parity ?? "none",
    stopBits: record.stopBits ?? 1,
    status: record.status,
    connectedAt: record.connectedAt,
    lines: record.lines
      .slice(-HANDOVER_LINES)
      .map(({ ts, data, lineIndex, direction, recordLine, recording }) => ({
        ts,
        data,
        lineIndex,
        direction,
        ...(recordLine === undefined ? {} : { recordLine, recording }),
      })),
    lastSeq: record.lastSeq,
    recording: record.recording,
    lineBuffer: record.lineBuffer,
    sessionFolderPath: folder,
    isLogging: !historical && typeof loggingFolder === "string" && loggingFolder !== "",
    lastLoggingFolder: lastLoggingFolder ?? null,
  };
}

function isLine(value: unknown): value is SessionLine {
  return (
    isPlainObject(value) &&
    typeof value.ts === "number" &&
    typeof value.data === "string" &&
    typeof value.lineIndex === "number" &&
    (value.direction === "rx" || value.direction === "tx") &&
    (value.recordLine === undefined || typeof value.recordLine === "number") &&
    (value.recording === undefined || typeof value.recording === "number")
  );
}

const textOrNull = (v: unknown): string | null => (typeof v === "string" ? v : null);
const numberOr = (v: unknown, fallback: number): number =>
  typeof v === "number" && Number.isFinite(v) ? v : fallback;

/** Reads a hand-over record's text; null when it is not JSON or not a record of the expected shape. */
export function parsePaneSnapshot(text: string): PaneSnapshot | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isPlainObject(value) || typeof value.sessionKey !== "string") return null;
  const status = value.status;
  return {
    sessionKey: value.sessionKey,
    theme: typeof value.theme === "string" ? value.theme : "",
    baudRate: numberOr(value.baudRate, 0),
    dataBits: numberOr(value.dataBits, 8),
    parity: typeof value.parity === "string" ? value.parity : "none",
    stopBits: numberOr(value.stopBits, 1),
    status: status === "waiting" || status === "historical" ? status : "connected",
    connectedAt: numberOr(value.connectedAt, 0),
    lines: Array.isArray(value.lines) ? value.lines.filter(isLine) : [],
    lastSeq: numberOr(value.lastSeq, 0),
    recording: numberOr(value.recording, 0),
    lineBuffer: typeof value.lineBuffer === "string" ? value.lineBuffer : "",
    sessionFolderPath: textOrNull(value.sessionFolderPath),
    isLogging: value.isLogging === true,
    lastLoggingFolder: textOrNull(value.lastLoggingFolder),
  };
}

/** The page address of a detached window: the current address without its fragment, then "#pane/" and the key. */
export function paneAddress(currentHref: string, sessionKey: string): string {
  const hash = currentHref.indexOf("#");
  const base = hash === -1 ? currentHref : currentHref.slice(0, hash);
  return `${base}#pane/${encodeURIComponent(sessionKey)}`;
}

export type RootView = { kind: "main" } | { kind: "pane"; sessionKey: string } | { kind: "invalid"; reason: string };

/** Which root view a page address fragment asks for. */
export function selectRootView(hash: string): RootView {
  if (!hash.startsWith("#pane/") || hash.length === "#pane/".length) return { kind: "main" };
  const encoded = hash.slice("#pane/".length);
  try {
    return { kind: "pane", sessionKey: decodeURIComponent(encoded) };
  } catch {
    return { kind: "invalid", reason: `The window address names no valid session: ${encoded}` };
  }
}
