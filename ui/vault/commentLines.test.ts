// A comment names the recording's line: made in a live tab however that tab came to hold its lines
// (from the start, taken in after a reload, popped out while data streamed, cleared, or with the
// recording stopped for a while), it reopens and exports on the line the user commented, also among
// repeating readings. The tab's lines carry the numbers the program gave them.
import { beforeEach, describe, expect, it } from "vitest";
import type { HistoryChunk, LogEntry, SessionHistory } from "../bindings/records";
import { bytesToHex } from "../common/hex";
import { textToBytes } from "../session/bytes";
import { awaitChunks, keepsBack, resetAwaitedChunks, takeAwaitedChunks } from "../session/store/awaitedChunks";
import { buildHistoricalLines } from "../session/store/lineSplitting";
import { itemsAfter, splitAtHoles } from "../session/store/chunkGaps";
import { encodeBase64ForTest } from "../session/store/chunkTestKit";
import { recordFromHistory } from "../session/store/recordedPast";
import { useSessionStore } from "../session/store/sessionStore";
import type { DataBatchItem, SessionLine, SessionRecord } from "../session/store/sessionTypes";
import { placeComments, placedLine, saveComment } from "./comments";
import { exportFilesOf } from "./sessionExport";

const PORT = "/dev/pts/7";
const SETTINGS = { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };
const READINGS = ["temp 21", "temp 22", "temp 20"];

/** What the device sent, chunk by chunk: the first chunk holds a whole cycle, then one reading each. */
function deviceChunks(count: number): { text: string; ts: number }[] {
  const chunks = [{ text: READINGS.map((r) => `${r}\n`).join(""), ts: 1_000 }];
  for (let i = 1; i < count; i++) chunks.push({ text: `${READINGS[i % 3]}\n`, ts: 1_000 + 7 * i });
  return chunks;
}

const CHUNKS = deviceChunks(15);
const logEntry = ({ text, ts }: { text: string; ts: number }): LogEntry => ({
  ts,
  data: text,
  dir: "rx",
  hex: bytesToHex(textToBytes(text)),
});
/** The recording's number of each chunk's first line: the line feeds before it. */
const LINE_OF = CHUNKS.map((_, at) => CHUNKS.slice(0, at).reduce((n, c) => n + c.text.split("\n").length - 1, 0));
const markOf = (at: number) => ({ seq: 100 + at, line: LINE_OF[at]!, recording: 1 });
const heardItem = ({ text, ts }: { text: string; ts: number }, at: number): DataBatchItem => ({
  portName: PORT,
  data: text,
  bytes: textToBytes(text),
  ts,
  mark: markOf(at),
});
const heardItems = (from: number, to: number) => CHUNKS.slice(from, to).map((chunk, i) => heardItem(chunk, from + i));
const keptChunk = (at: number): HistoryChunk => ({
  base64: encodeBase64ForTest(textToBytes(CHUNKS[at]!.text)),
  data: "",
  dir: "rx",
  ts: CHUNKS[at]!.ts,
  ...markOf(at),
});
/** What the program keeps of chunks `from` to `to` when the recording holds `recorded` lines. */
const kept = (from: number, to: number, recorded: number): SessionHistory => ({
  chunks: Array.from({ length: to - from }, (_, i) => keptChunk(from + i)),
  firstSeq: 100 + from,
  lineStart: "",
  nextSeq: 100 + to,
  recordedLines: recorded,
  recording: 1,
});
/** The recording holds every chunk. */
const RECORDED = CHUNKS.map(logEntry);

const store = () => useSessionStore.getState();
const shown = (): SessionRecord => store().sessions.get(PORT)!;
const hasRecord = (key: string) => store().sessions.has(key);

/** Chunks heard by the window's feed, then folded: those of an awaited session are kept back as they come. */
function fold(from: number, to: number): void {
  store().appendDataBatch(heardItems(from, to).filter((item) => !keepsBack(item, hasRecord)));
}

/** How the live tab came to hold its lines. */
const ROADS: [string, () => void][] = [
  [
    "a tab opened with the port, its first chunk heard before Open's answer",
    () => {
      awaitChunks(PORT);
      fold(0, 1);
      store().addSession(PORT, SETTINGS);
      store().appendDataBatch(takeAwaitedChunks(PORT));
      fold(1, CHUNKS.length);
    },
  ],
  [
    "a tab taken in after a reload: the program kept chunks 5 to 9, the log read holds 0 to 8, the page heard 7 to 9",
    () => {
      const past = RECORDED.slice(0, 9);
      store().putSession(PORT, recordFromHistory(PORT, SETTINGS, kept(5, 10, LINE_OF[10]!), past, heardItems(7, 10), 5_000));
      fold(10, CHUNKS.length);
    },
  ],
  [
    "a popped-out tab that missed chunks 4 to 7 while it opened: it asks for them before folding more",
    () => {
      store().addSession(PORT, SETTINGS);
      fold(0, 4);
      const split = splitAtHoles(heardItems(8, CHUNKS.length), (port) => store().sessions.get(port)?.lastSeq, new Set());
      expect(split.ready).toEqual([]);
      const after = split.holes.get(PORT)!;
      store().appendDataBatch([...itemsAfter(PORT, kept(4, CHUNKS.length, 99), after, true), ...split.held.get(PORT)!]);
    },
  ],
  [
    "a tab whose buffer was cleared twice, once in the middle of a line",
    () => {
      store().addSession(PORT, SETTINGS);
      fold(0, 4);
      store().clearBuffer(PORT);
      const { text, ts } = CHUNKS[4]!;
      store().appendDataBatch([heardItem({ text: text.slice(0, 4), ts }, 4)]);
      store().clearBuffer(PORT);
      // The rest of the chunk, as a piece without a number of its own.
      store().appendDataBatch([{ portName: PORT, data: text.slice(4), bytes: textToBytes(text.slice(4)), ts }]);
      fold(5, 8);
      store().clearBuffer(PORT);
      fold(8, CHUNKS.length);
    },
  ],
];

beforeEach(() => {
  useSessionStore.setState({ sessions: new Map() });
  resetAwaitedChunks();
});

/** The last shown line reading `text`. */
function lastShown(text: string): SessionLine {
  const lines = shown().lines.filter((line) => line.data === text);
  return lines[lines.length - 1]!;
}

describe("a comment on a repeating reading names the recording's line", () => {
  it.each(ROADS)("%s", (_road, road) => {
    road();
    const reopened = buildHistoricalLines(RECORDED).lines;
    // The recording's last "temp 20" is its line 16: three in the first chunk, then chunks 1 to 14.
    expect(reopened[16]).toMatchObject({ data: "temp 20", ts: CHUNKS[14]!.ts });
    const target = lastShown("temp 20");
    expect(target.ts).toBe(CHUNKS[14]!.ts);

    const draft = { line: target.recordLine!, lineText: target.data, editingId: null, seen: null, text: "spike" };
    const comments = saveComment([], draft, 9_000, () => "c_spike")!;
    expect(comments[0]!.line).toBe(16);

    // The live tab shows it on the line commented, and so does the reopened recording.
    expect(placeComments(comments, shown().lines, shown().recording).lineById.get("c_spike")).toBe(target.lineIndex);
    expect(placedLine(comments[0]!, reopened)).toBe(16);

    const [transcript] = exportFilesOf(
      { entries: RECORDED, comments, notes: "" },
      { format: "txt", notesChoice: "none", name: "bench", now: new Date(0) },
    );
    const rows = transcript!.text.split("\n");
    const commented = rows.indexOf('         # ── Comment: "spike"');
    expect(commented).toBe(17);
    expect(rows[commented - 1]).toBe(`[00:00:01.098]    temp 20`);
  });

  it("leaves the lines of a stopped recording unnumbered, and numbers the rest as the recording does", () => {
    // Stopped for chunks 5 and 6, then resumed into the same recording: the program counts on from it.
    const stopped = new Set([5, 6]);
    const recordedLines = (at: number) =>
      CHUNKS.slice(0, at).reduce((n, c, i) => (stopped.has(i) ? n : n + c.text.split("\n").length - 1), 0);
    store().addSession(PORT, SETTINGS);
    store().appendDataBatch(
      heardItems(0, CHUNKS.length).map((item, at) => ({
        ...item,
        mark: { seq: 100 + at, line: stopped.has(at) ? null : recordedLines(at), recording: 1 },
      })),
    );
    const recording = CHUNKS.filter((_, at) => !stopped.has(at)).map(logEntry);
    const reopened = buildHistoricalLines(recording).lines;
    const target = lastShown("temp 20");
    expect(shown().lines.filter((line) => stopped.has(CHUNKS.findIndex((c) => c.ts === line.ts))).map((l) => l.recordLine)).toEqual([
      undefined,
      undefined,
    ]);
    expect(target.recordLine).toBe(14);
    expect(reopened[14]).toMatchObject({ data: "temp 20", ts: target.ts });
  });

  it("shows every line the recording holds once, in its order", () => {
    const recordedTexts = buildHistoricalLines(RECORDED).lines.map((line) => line.data);
    for (const [, road] of ROADS.slice(0, 3)) {
      useSessionStore.setState({ sessions: new Map() });
      road();
      expect(shown().lines.map((line) => line.data)).toEqual(recordedTexts);
      expect(shown().lines.map((line) => line.lineIndex)).toEqual(recordedTexts.map((_, at) => at));
    }
  });
});
