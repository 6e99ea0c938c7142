// JSON shapes that cross the boundary to the native side: one field list per record, which is both the
// decoder that checks what the native side sends (`decode.ts`) and, derived from it, the record's type.
// Every decoded record holds exactly the fields its list names: keys the native side adds that the list
// does not name are left out (the native readers drop unknown keys too, so a record sent back loses
// nothing), and an optional field stays out when it was left out.
import {
  type DecodedBy,
  type Decoder,
  type RecordOf,
  flag,
  later,
  listOf,
  nullable,
  number,
  oneOf,
  optional,
  record,
  text,
  variants,
} from "./decode";

export const portListItem = record("a port", { name: text, port_type: text });
export type PortListItem = DecodedBy<typeof portListItem>;
export const portList = listOf(portListItem, "a list of ports");

/**
 * Where a chunk stands in its session (received and sent chunks share one numbering, in the order the
 * recording holds them): `seq` its number, `line` the recording's number of the first line it completes
 * (a sent chunk: is), null when it was not recorded, and `recording` the log that number counts in.
 */
const chunkMarkFields = { seq: number, line: nullable(number), recording: number };
export type ChunkMark = RecordOf<typeof chunkMarkFields>;

/** "serial-data" as the record has it: the bytes decoded as UTF-8 and as hex text ("0A FF"). */
export const serialDataPayload = record("a received chunk", {
  port: text,
  data: text,
  hex: text,
  ts: number,
  ...chunkMarkFields,
});
export type SerialDataPayload = DecodedBy<typeof serialDataPayload>;

/** The same chunk as our own transports carry it: its bytes as base64 text in place of `data` and `hex`. */
export const serialDataBytesPayload = record("a received chunk", { port: text, base64: text, ts: number, ...chunkMarkFields });
export type SerialDataBytesPayload = DecodedBy<typeof serialDataBytesPayload>;

/**
 * A "serial-data" event as every listener gets it, whichever form it travelled in: `data` as the record
 * has it (the bytes decoded as UTF-8, each ill-formed sequence one U+FFFD) and the bytes in place of
 * their hex text.
 */
export interface ReceivedChunk extends ChunkMark {
  port: string;
  data: string;
  bytes: Uint8Array;
  ts: number;
}

/**
 * "serial-sent": a window's send went out (the whole of it, or the part a stalled device took), told to
 * every window: `data` is its text as the recording holds it (a bytes send: their hex text).
 */
export const serialSentPayload = record("a sent chunk", { port: text, data: text, hex: text, ts: number, ...chunkMarkFields });
export type SerialSentPayload = DecodedBy<typeof serialSentPayload>;

/** One chunk of a session's latest ones (`get_session_chunks`): its bytes as base64; a sent one's text. */
export const historyChunk = record("a kept chunk", {
  base64: text,
  data: text,
  dir: oneOf("rx", "tx"),
  ts: number,
  ...chunkMarkFields,
});
export type HistoryChunk = DecodedBy<typeof historyChunk>;

/**
 * A session's latest chunks after the number asked for; `firstSeq` the oldest the program still keeps,
 * `nextSeq` the number its next chunk takes, `recording` the log its line numbers count in now, and
 * `lineStart` (base64) the received bytes of the unfinished line before the oldest kept chunk.
 */
export const sessionHistory = record("a session's latest chunks", {
  chunks: listOf(historyChunk, "a list of kept chunks"),
  firstSeq: number,
  lineStart: text,
  nextSeq: number,
  /** The lines the recording `recording` holds so far. */
  recordedLines: number,
  recording: number,
});
export type SessionHistory = DecodedBy<typeof sessionHistory>;

/** Display data a window missed: `bytes` received bytes of `port`, from the chunk stamped `ts`. */
export const serialDataDroppedPayload = record("a dropped-data notice", { port: text, bytes: number, ts: number });
export type SerialDataDroppedPayload = DecodedBy<typeof serialDataDroppedPayload>;

export const logEntry = record("a log entry", { ts: number, data: text, dir: text, hex: nullable(text) });
export type LogEntry = DecodedBy<typeof logEntry>;
export const logEntryList = listOf(logEntry, "a list of log entries");

const vaultNodeFields = {
  id: text,
  name: text,
  nodeType: oneOf("folder", "session"),
  sessionId: nullable(text),
  portName: nullable(text),
  startedAt: nullable(number),
};

// A node holds nodes: its type names `children` itself, as a type cannot be inferred from its own definition.
export interface VaultNode extends RecordOf<typeof vaultNodeFields> {
  children: VaultNode[];
}
export const vaultNode: Decoder<VaultNode> = record("a vault node", {
  ...vaultNodeFields,
  children: later("a list of vault nodes", () => vaultTree),
});
export const vaultTree = listOf(vaultNode, "a list of vault nodes");

export const comment = record("a comment", {
  id: text,
  line: number,
  linePreview: text,
  text: text,
  createdAt: number,
  updatedAt: number,
});
export type Comment = DecodedBy<typeof comment>;
export const commentList = listOf(comment, "a list of comments");

/** Optional fields are kept as they came (`color` and `group` null or absent), so a save writes them back. */
export const macro = record("a macro", {
  id: text,
  label: text,
  payload: text,
  mode: text,
  color: optional(nullable(number)),
  group: optional(nullable(text)),
  runMode: optional(text),
  triggerPattern: optional(text),
  triggerIsRegex: optional(flag),
  intervalMs: optional(number),
  repeatCount: optional(number),
});
export type Macro = DecodedBy<typeof macro>;
export const macroList = listOf(macro, "a list of macros");

export const wsStatus = record("a server status", {
  /** Present while the server's latest start failed to bind `port`: the failure's display text. */
  bind_error: optional(text),
  client_count: number,
  port: number,
});
export type WsStatus = DecodedBy<typeof wsStatus>;

export const serialErrorPayload = record("a port error", { error: text, port: text });
export type SerialErrorPayload = DecodedBy<typeof serialErrorPayload>;

export const recordingErrorPayload = record("a recording error", { error: text, port: text });
export type RecordingErrorPayload = DecodedBy<typeof recordingErrorPayload>;

/** Where a session records changed (any window's doing): null when it records nowhere now. */
export const recordingChangedPayload = record("a recording place", { port: text, relFolderPath: nullable(text) });
export type RecordingChangedPayload = DecodedBy<typeof recordingChangedPayload>;

/** A folder's comments or notes were written: windows showing them read them again. */
export const folderChangedPayload = record("a changed folder", { relFolderPath: text });
export type FolderChangedPayload = DecodedBy<typeof folderChangedPayload>;

/** A vault item (a folder, a recording) now lives at `to`: windows showing it follow it there. */
export const vaultItemMovedPayload = record("a moved vault item", { from: text, to: text });
export type VaultItemMovedPayload = DecodedBy<typeof vaultItemMovedPayload>;

/** The comments of a folder after an edit, and the folder they were written in. */
export const commentsAt = record("a folder's comments", {
  relFolderPath: text,
  comments: commentList,
});
export type CommentsAt = DecodedBy<typeof commentsAt>;

/** Writes into the port's recording work again after a "recording-error". */
export const recordingResumedPayload = record("a recording notice", { port: text });
export type RecordingResumedPayload = DecodedBy<typeof recordingResumedPayload>;

export const serialDisconnectedPayload = record("a lost port", { session_key: text });
export type SerialDisconnectedPayload = DecodedBy<typeof serialDisconnectedPayload>;

export const serialReconnectedPayload = record("a port back", { port: text, session_key: text });
export type SerialReconnectedPayload = DecodedBy<typeof serialReconnectedPayload>;

export const wsBindErrorPayload = record("a bind failure", { error: text, port: number });
export type WsBindErrorPayload = DecodedBy<typeof wsBindErrorPayload>;

/** The line settings that `open_port` takes besides the port name. */
const portSettingsFields = {
  baudRate: number,
  dataBits: number,
  parity: text,
  stopBits: number,
  flowControl: text,
};
export type PortSettings = RecordOf<typeof portSettingsFields>;

/** A session the program holds, as a page that starts later reads it (`get_open_sessions`). */
export const openSession = record("an open session", {
  ...portSettingsFields,
  portName: text,
  /** The vault folder it records into now, or null. */
  relFolderPath: nullable(text),
  /** The vault folder it recorded into last (kept when recording stops), or null. */
  lastRelFolderPath: nullable(text),
  /** "waiting": a lost USB port the program reopens when it comes back. */
  status: oneOf("connected", "waiting"),
  /** This opening of the port; a reset and a reconnect keep it, a port opened again gets another. */
  openingId: number,
  /** When the port was opened, in milliseconds since the Unix epoch. */
  openedAt: number,
});
export type OpenSession = DecodedBy<typeof openSession>;
export const openSessionList = listOf(openSession, "a list of open sessions");

/** An opening of a port ended: closed by a command, or lost (its device gone for good). */
export const sessionClosedPayload = record("an ended session", {
  openingId: number,
  port: text,
  reason: oneOf("closed", "lost"),
});
export type SessionClosedPayload = DecodedBy<typeof sessionClosedPayload>;

/** The notice the notice endpoint holds for this version (`get_notice`); the three labels are null when not given. */
export const notice = record("a notice", {
  id: text,
  severity: oneOf("critical", "warning", "info"),
  title: text,
  body: text,
  url: nullable(text),
  link_label: nullable(text),
  confirm_label: nullable(text),
});
export type Notice = DecodedBy<typeof notice>;

/** An update the updater facility found: the offered version and what it knows of it. */
export const updaterOffer = record("an update offer", {
  version: text,
  currentVersion: text,
  date: nullable(text),
  body: nullable(text),
});
export type UpdaterOffer = DecodedBy<typeof updaterOffer>;

/** One message of an update's download: its start (with the length when known), each piece, its end. */
export const downloadEvent = variants("a download event", "event", {
  Started: { data: record("a download start", { contentLength: optional(nullable(number)) }) },
  Progress: { data: record("a download piece", { chunkLength: number }) },
  Finished: {},
});
export type DownloadEvent = DecodedBy<typeof downloadEvent>;
