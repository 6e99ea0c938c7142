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
   * The line of the session's recording that the line numbered 0 here stands for: a line's number in
   * the recording (what a comment names) is its `lineIndex` plus this. 0 until the buffer is cleared;
   * Clear Buffer numbers the lines from 0 again and raises this by as many, so that the recording's
   * numbering goes on.
   */
  recordLineBase: number;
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

/** One queued "serial-data" chunk, as handed to `appendDataBatch`. */
export interface DataBatchItem {
  portName: string;
  data: string;
  /** The chunk's bytes, decoded once by the bindings. */
  bytes: Uint8Array;
  ts: number;
  /** A gap instead of data: received bytes that never reached the window, and whether a recording kept them. */
  gap?: { bytes: number; recorded: boolean };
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
