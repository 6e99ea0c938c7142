import { create } from "zustand";
import type { PortListItem } from "../../bindings/records";
import { formatLineCount } from "../../common/format";
import { lastPathPart, movedPath } from "../../common/paths";
import { appendCapped, splitReceived, withoutSentLineEnd } from "./lineSplitting";
import {
  MAX_RAW_CHUNKS,
  MAX_SESSION_LINES,
  type ConnectSettings,
  type DataBatchItem,
  type RawChunk,
  type SessionLine,
  type SessionRecord,
  type SessionStatus,
} from "./sessionTypes";

export interface SessionsStore {
  availablePorts: PortListItem[];
  /**
   * Session key → record, in insertion order (the order of the tabs). A Map and not an object: an
   * object lists integer-like keys (a recording folder named "2024") before all others.
   */
  sessions: SessionMap;
  setAvailablePorts: (list: PortListItem[]) => void;
  addSession: (key: string, settings: ConnectSettings) => void;
  /** Puts a record built elsewhere (a detached window's first record) under `key`. */
  putSession: (key: string, record: SessionRecord) => void;
  removeSession: (key: string) => void;
  appendDataBatch: (items: readonly DataBatchItem[]) => void;
  appendTx: (key: string, text: string, ts: number, written: ArrayLike<number>) => void;
  setStatus: (key: string, status: SessionStatus) => void;
  loadHistoricalSession: (
    key: string,
    displayName: string,
    lines: SessionLine[],
    rawChunks?: RawChunk[],
  ) => void;
  /**
   * A vault folder was renamed or moved (in any window): the reopened recordings in it follow (see
   * `sessionsAfterMove`). Answers the old key → new key of each.
   */
  followFolderMove: (from: string, to: string) => ReadonlyMap<string, string>;
  updateBaudRate: (key: string, baud: number) => void;
  clearBuffer: (key: string) => void;
}

export type SessionMap = ReadonlyMap<string, SessionRecord>;

/** The record under `key`. */
export function recordOf(sessions: SessionMap, key: string): SessionRecord | undefined {
  return sessions.get(key);
}

/** The session keys in tab order. */
export function sessionKeys(sessions: SessionMap): string[] {
  return [...sessions.keys()];
}

/** A new map with `record` under `key`; a key already present keeps its place. */
function withRecord(sessions: SessionMap, key: string, record: SessionRecord): SessionMap {
  return new Map(sessions).set(key, record);
}

interface PendingFold {
  record: SessionRecord;
  lines: SessionLine[];
  chunks: RawChunk[];
  lineBuffer: string;
  nextLineIndex: number;
  chunkCount: number;
  rxBytes: number;
  txBytes: number;
  lastSeq: number;
  recording: number;
  changes: number;
}

/** The marker line's text for received bytes the window never got (a count unknown: null). */
export function gapText(bytes: number | null, recorded: boolean): string {
  const what = bytes === null ? "Earlier data" : `${formatLineCount(bytes)} bytes`;
  return `… ${what} not shown${recorded ? " (kept in the recording)" : ""}`;
}

// A gap ends the unfinished line (its rest is lost) and stands in the lines as one marker line with
// its own line number, so numbering stays rising and unique.
function foldGap(fold: PendingFold, ts: number, gap: { bytes: number | null; recorded: boolean }): void {
  if (fold.lineBuffer !== "") {
    fold.lines.push({ ts, data: fold.lineBuffer, lineIndex: fold.nextLineIndex++, direction: "rx" });
    fold.lineBuffer = "";
  }
  const data = gapText(gap.bytes, gap.recorded);
  fold.lines.push({ ts, data, lineIndex: fold.nextLineIndex++, direction: "rx", droppedBytes: gap.bytes ?? 0 });
  fold.changes += 1;
}

type Mark = NonNullable<DataBatchItem["mark"]>;

/** The recording's number of the `nth` line a chunk completes, when the chunk was recorded. */
function recordedAs(mark: Mark | undefined, nth: number): Pick<SessionLine, "recordLine" | "recording"> {
  return mark && mark.line !== null ? { recordLine: mark.line + nth, recording: mark.recording } : {};
}

function startFold(record: SessionRecord): PendingFold {
  return {
    record,
    lines: [],
    chunks: [],
    lineBuffer: record.lineBuffer,
    nextLineIndex: record.nextLineIndex,
    chunkCount: record.chunkCount,
    rxBytes: record.rxBytes,
    txBytes: record.txBytes,
    lastSeq: record.lastSeq,
    recording: record.recording,
    changes: 0,
  };
}

// A sent chunk is one line of its own (its text without the line end its send added), as the recording
// lays sent records out; an unfinished received line stays unfinished and follows it once completed.
function foldSent(fold: PendingFold, item: DataBatchItem): void {
  const data = withoutSentLineEnd(item.data);
  fold.lines.push({ ts: item.ts, data, lineIndex: fold.nextLineIndex++, direction: "tx", ...recordedAs(item.mark, 0) });
  fold.chunks.push({ bytes: item.bytes, ts: item.ts, direction: "tx" });
  fold.chunkCount += 1;
  fold.txBytes += data.length;
  fold.changes += 1;
}

function foldReceived(fold: PendingFold, item: DataBatchItem): void {
  const { lines, rest } = splitReceived(fold.lineBuffer, item.data);
  fold.chunks.push({ bytes: item.bytes, ts: item.ts, direction: "rx" });
  fold.chunkCount += 1;
  lines.forEach((data, nth) => {
    fold.lines.push({ ts: item.ts, data, lineIndex: fold.nextLineIndex++, direction: "rx", ...recordedAs(item.mark, nth) });
  });
  fold.lineBuffer = rest;
  fold.rxBytes += item.data.length;
  fold.changes += 1;
}

/**
 * Folds chunks, received and sent, into the records; returns the sessions map unchanged when nothing
 * matched. A numbered chunk the record already holds (at or below its `lastSeq`) is left out, so a chunk
 * asked for and heard as well shows once. New lines and chunks are gathered per session and appended
 * (and trimmed) once per batch, so a busy batch never shifts a full 100,000-line list once per chunk.
 */
export function foldDataBatch(sessions: SessionMap, items: readonly DataBatchItem[]): SessionMap {
  const pending = new Map<string, PendingFold>();
  for (const item of items) {
    let fold = pending.get(item.portName);
    if (!fold) {
      const record = recordOf(sessions, item.portName);
      if (!record) continue;
      fold = startFold(record);
      pending.set(item.portName, fold);
    }
    if (item.gap) {
      foldGap(fold, item.ts, item.gap);
      continue;
    }
    const mark = item.mark;
    if (mark) {
      if (mark.seq <= fold.lastSeq) continue;
      fold.lastSeq = mark.seq;
      if (mark.line !== null) fold.recording = mark.recording;
    }
    if (item.direction === "tx") foldSent(fold, item);
    else foldReceived(fold, item);
  }
  if (pending.size === 0) return sessions;
  const next = new Map(sessions);
  for (const [key, fold] of pending) {
    const { record } = fold;
    if (fold.changes === 0 && fold.lastSeq === record.lastSeq) continue;
    appendCapped(record.rawChunks, fold.chunks, MAX_RAW_CHUNKS);
    if (fold.lines.length > 0) appendCapped(record.lines, fold.lines, MAX_SESSION_LINES);
    next.set(key, {
      ...record,
      lineBuffer: fold.lineBuffer,
      nextLineIndex: fold.nextLineIndex,
      chunkCount: fold.chunkCount,
      rxBytes: fold.rxBytes,
      txBytes: fold.txBytes,
      lastSeq: fold.lastSeq,
      recording: fold.recording,
      _v: record._v + fold.changes,
    });
  }
  return next;
}

/**
 * Echo of a send: one tx line with the text shown for it (kept whole) and one tx raw chunk with the
 * bytes actually written, appended in place. For hex input and control keys the two differ.
 */
export function appendTxTo(current: SessionRecord, text: string, ts: number, written: ArrayLike<number>): SessionRecord {
  appendCapped(current.lines, [{ ts, data: text, lineIndex: current.nextLineIndex, direction: "tx" }], MAX_SESSION_LINES);
  appendCapped(current.rawChunks, [{ bytes: Uint8Array.from(written), ts, direction: "tx" }], MAX_RAW_CHUNKS);
  return {
    ...current,
    txBytes: current.txBytes + text.length,
    nextLineIndex: current.nextLineIndex + 1,
    chunkCount: current.chunkCount + 1,
    _v: current._v + 1,
  };
}

/**
 * Empty lists and buffer, numbering from 0 again; counters and settings stay. Each line keeps its own
 * number in the recording (`recordLine`), so a comment still names the recording's line.
 */
export function clearedRecord(current: SessionRecord): SessionRecord {
  return {
    ...current,
    lines: [],
    rawChunks: [],
    lineBuffer: "",
    nextLineIndex: 0,
    chunkCount: 0,
    _v: current._v + 1,
  };
}

export function newLiveRecord(key: string, settings: ConnectSettings, now: number): SessionRecord {
  return {
    portName: key,
    baudRate: settings.baudRate,
    dataBits: settings.dataBits,
    parity: settings.parity,
    stopBits: settings.stopBits,
    flowControl: settings.flowControl,
    status: "connected",
    lines: [],
    lineBuffer: "",
    connectedAt: now,
    rxBytes: 0,
    txBytes: 0,
    rawChunks: [],
    nextLineIndex: 0,
    lastSeq: 0,
    recording: 0,
    chunkCount: 0,
    _v: 0,
  };
}

/** Byte counts of lines as they were recorded (UTF-16 code units), by direction. */
export function lineByteCounts(lines: readonly SessionLine[]): { rxBytes: number; txBytes: number } {
  let rxBytes = 0;
  let txBytes = 0;
  for (const line of lines) {
    if (line.direction === "tx") txBytes += line.data.length;
    else rxBytes += line.data.length;
  }
  return { rxBytes, txBytes };
}

/** The line number after the last of `lines`. */
export function nextIndexAfter(lines: readonly SessionLine[]): number {
  const last = lines[lines.length - 1];
  return last ? last.lineIndex + 1 : 0;
}

export function historicalRecord(
  key: string,
  displayName: string,
  lines: SessionLine[],
  rawChunks: RawChunk[],
  now: number,
): SessionRecord {
  const { rxBytes, txBytes } = lineByteCounts(lines);
  return {
    portName: key,
    baudRate: 0,
    dataBits: 8,
    parity: "none",
    stopBits: 1,
    flowControl: "none",
    status: "historical",
    lines,
    lineBuffer: "",
    connectedAt: lines[0]?.ts ?? now,
    rxBytes,
    txBytes,
    rawChunks,
    nextLineIndex: nextIndexAfter(lines),
    lastSeq: 0,
    recording: 0,
    chunkCount: rawChunks.length,
    _v: 0,
    displayName,
  };
}

/**
 * The reopened recordings at or under the folder `from`, now under `to`: each goes by its new path, in
 * its place among the tabs; one renamed itself takes its new folder name. Live sessions go by their
 * port and stay.
 */
export function sessionsAfterMove(
  sessions: SessionMap,
  from: string,
  to: string,
): { sessions: SessionMap; renamed: ReadonlyMap<string, string> } {
  const renamed = new Map<string, string>();
  for (const [key, record] of sessions) {
    const went = record.status === "historical" ? movedPath(key, from, to) : null;
    if (went !== null && went !== key) renamed.set(key, went);
  }
  if (renamed.size === 0) return { sessions, renamed };
  const next = new Map<string, SessionRecord>();
  for (const [key, record] of sessions) {
    const went = renamed.get(key);
    if (went === undefined) {
      next.set(key, record);
      continue;
    }
    const renamedItself = key === from && lastPathPart(from) !== lastPathPart(to);
    next.set(went, { ...record, portName: went, displayName: renamedItself ? lastPathPart(to) : record.displayName });
  }
  return { sessions: next, renamed };
}

export const useSessionStore = create<SessionsStore>()((set, get) => ({
  availablePorts: [],
  sessions: new Map(),
  setAvailablePorts: (list) => set({ availablePorts: list }),
  addSession: (key, settings) =>
    set((s) => ({ sessions: withRecord(s.sessions, key, newLiveRecord(key, settings, Date.now())) })),
  putSession: (key, record) => set((s) => ({ sessions: withRecord(s.sessions, key, record) })),
  removeSession: (key) =>
    set((s) => {
      if (!s.sessions.has(key)) return s;
      const rest = new Map(s.sessions);
      rest.delete(key);
      return { sessions: rest };
    }),
  appendDataBatch: (items) =>
    set((s) => {
      const sessions = foldDataBatch(s.sessions, items);
      return sessions === s.sessions ? s : { sessions };
    }),
  appendTx: (key, text, ts, written) =>
    set((s) => {
      const current = recordOf(s.sessions, key);
      if (!current) return s;
      return { sessions: withRecord(s.sessions, key, appendTxTo(current, text, ts, written)) };
    }),
  setStatus: (key, status) =>
    set((s) => {
      const current = recordOf(s.sessions, key);
      if (!current || current.status === status) return s;
      return { sessions: withRecord(s.sessions, key, { ...current, status }) };
    }),
  loadHistoricalSession: (key, displayName, lines, rawChunks = []) =>
    set((s) => ({
      sessions: withRecord(s.sessions, key, historicalRecord(key, displayName, lines, rawChunks, Date.now())),
    })),
  followFolderMove: (from, to) => {
    const moved = sessionsAfterMove(get().sessions, from, to);
    if (moved.renamed.size > 0) set({ sessions: moved.sessions });
    return moved.renamed;
  },
  updateBaudRate: (key, baud) =>
    set((s) => {
      const current = recordOf(s.sessions, key);
      if (!current) return s;
      return { sessions: withRecord(s.sessions, key, { ...current, baudRate: baud }) };
    }),
  clearBuffer: (key) =>
    set((s) => {
      const current = recordOf(s.sessions, key);
      if (!current) return s;
      return { sessions: withRecord(s.sessions, key, clearedRecord(current)) };
    }),
}));
