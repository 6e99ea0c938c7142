// JSON shapes that cross the boundary to the native side.

export interface PortListItem {
  name: string;
  port_type: string;
}

export interface SerialDataPayload {
  port: string;
  data: string;
  hex: string;
  ts: number;
}

/** The same chunk as our own transports carry it: its bytes as base64 text in place of `data` and `hex`. */
export interface SerialDataBytesPayload {
  port: string;
  base64: string;
  ts: number;
}

/**
 * A "serial-data" event as every listener gets it, whichever form it travelled in: `data` as the record
 * has it (the bytes decoded as UTF-8, each ill-formed sequence one U+FFFD) and the bytes in place of
 * their hex text.
 */
export interface ReceivedChunk {
  port: string;
  data: string;
  bytes: Uint8Array;
  ts: number;
}

/** Display data a window missed: `bytes` received bytes of `port`, from the chunk stamped `ts`. */
export interface SerialDataDroppedPayload {
  port: string;
  bytes: number;
  ts: number;
}

export interface LogEntry {
  ts: number;
  data: string;
  dir: string;
  hex: string | null;
}

export interface VaultNode {
  id: string;
  name: string;
  nodeType: "folder" | "session";
  children: VaultNode[];
  sessionId: string | null;
  portName: string | null;
  startedAt: number | null;
}

export interface Comment {
  id: string;
  line: number;
  linePreview: string;
  text: string;
  createdAt: number;
  updatedAt: number;
}

export interface Macro {
  id: string;
  label: string;
  payload: string;
  mode: string;
  color?: number | null;
  group?: string | null;
  runMode?: string;
  triggerPattern?: string;
  triggerIsRegex?: boolean;
  intervalMs?: number;
  repeatCount?: number;
}

export interface WsStatus {
  /** Present while the server's latest start failed to bind `port`: the failure's display text. */
  bind_error?: string;
  client_count: number;
  port: number;
}

export interface SerialErrorPayload {
  error: string;
  port: string;
}

export interface RecordingErrorPayload {
  error: string;
  port: string;
}

/** Where a session records changed (any window's doing): null when it records nowhere now. */
export interface RecordingChangedPayload {
  port: string;
  relFolderPath: string | null;
}

/** A folder's comments were written: windows showing them read them again. */
export interface CommentsChangedPayload {
  relFolderPath: string;
}

/** The comments of a folder after an edit, and the folder they were written in. */
export interface CommentsAt {
  relFolderPath: string;
  comments: Comment[];
}

/** Writes into the port's recording work again after a "recording-error". */
export interface RecordingResumedPayload {
  port: string;
}

export interface SerialDisconnectedPayload {
  session_key: string;
}

export interface SerialReconnectedPayload {
  port: string;
  session_key: string;
}

export interface WsBindErrorPayload {
  error: string;
  port: number;
}

/** The line settings that `open_port` takes besides the port name. */
export interface PortSettings {
  baudRate: number;
  dataBits: number;
  parity: string;
  stopBits: number;
  flowControl: string;
}

/** A session the program holds, as a page that starts later reads it (`get_open_sessions`). */
export interface OpenSession extends PortSettings {
  portName: string;
  /** The vault folder it records into now, or null. */
  relFolderPath: string | null;
  /** "waiting": a lost USB port the program reopens when it comes back. */
  status: "connected" | "waiting";
}
