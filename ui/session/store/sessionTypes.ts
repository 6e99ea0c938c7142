export type SessionStatus = "connected" | "waiting" | "historical";
export type Direction = "rx" | "tx";

export interface SessionLine {
  ts: number;
  /** Text without its line end. */
  data: string;
  /** Running line number; not an array position (dropped lines do not renumber the rest). */
  lineIndex: number;
  direction: Direction;
  /** Set on the marker line that stands for received bytes this window never got. */
  droppedBytes?: number;
  /**
   * The line's number in the session's recording (what a comment names), as the native side numbered
   * it; absent when the line was not recorded (the recording was stopped) or is a marker.
   */
  recordLine?: number;
  /** Which of the session's recordings `recordLine` counts in (see `SessionRecord.recording`). */
  recording?: number;
}

/**
 * A raw chunk as the store keeps it: its bytes, not their hex text (three characters a byte). Hex is
 * formatted only for what a view draws (`bytesToHex` in common/hex).
 */
export interface RawChunk {
  bytes: Uint8Array;
  ts: number;
  direction: Direction;
}

export interface SessionRecord {
  portName: string;
  baudRate: number;
  dataBits: number;
  parity: string;
  stopBits: number;
  flowControl: string;
  status: SessionStatus;
  /** Appended in place; watch `_v` for changes, never compare the array. */
  lines: SessionLine[];
  /** Received text after the last line end. */
  lineBuffer: string;
  connectedAt: number;
  /** UTF-16 code units of all received chunks. */
  rxBytes: number;
  /** UTF-16 code units of all echoed sends. */
  txBytes: number;
  /** Appended in place, like `lines`. */
  rawChunks: RawChunk[];
  nextLineIndex: number;
  /**
   * The number of the last chunk of the session folded here (received and sent chunks share one
   * numbering, the native side's); 0 before the first. A chunk numbered at or below it is one this
   * record already holds, one numbered further on than the next means chunks were missed.
   */
  lastSeq: number;
  /**
   * The recording the session's line numbers count in now (the native side's number for it): lines
   * whose `recording` differs were recorded into another log, and a comment of this one names none of them.
   */
  recording: number;
  /**
   * Running count of raw chunks appended since the buffer was last cleared; unlike the list's length
   * it keeps rising past the trim, so a view can tell which chunks it has not drawn.
   */
  chunkCount: number;
  /** Change counter: raised whenever lines, lineBuffer or rawChunks change. */
  _v: number;
  /** Name of the vault item, for a reopened recording only. */
  displayName?: string;
}

/** One queued chunk ("serial-data", "serial-sent" or one asked for), as handed to `appendDataBatch`. */
export interface DataBatchItem {
  portName: string;
  /** Received: the bytes' text; sent: the text as the recording holds it (with the line end it added). */
  data: string;
  /** The chunk's bytes, decoded once by the bindings. */
  bytes: Uint8Array;
  ts: number;
  /** "tx" for a sent chunk; received when absent. */
  direction?: Direction;
  /** Where the native side numbered it (absent on a gap and in older tests' chunks). */
  mark?: { seq: number; line: number | null; recording: number };
  /** A gap instead of data: received bytes that never reached the window, and whether a recording kept them. */
  gap?: { bytes: number | null; recorded: boolean };
}

export interface ConnectSettings {
  baudRate: number;
  dataBits: number;
  parity: string;
  stopBits: number;
  flowControl: string;
}

export const MAX_SESSION_LINES = 100_000;
export const MAX_RAW_CHUNKS = 10_000;
