// A comment names the recording's line: made in a live tab however that tab came to hold its lines,
// it reopens and exports on the line the user commented, also among repeating readings.
import { beforeEach, describe, expect, it } from "vitest";
import type { LogEntry } from "../bindings/records";
import { bytesToHex } from "../common/hex";
import { textToBytes } from "../session/bytes";
import { awaitChunks, keepsBack, resetAwaitedChunks, takeAwaitedChunks } from "../session/store/awaitedChunks";
import { buildHistoricalLines } from "../session/store/lineSplitting";
import { recordFromRecording } from "../session/store/recordedPast";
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
const heardItem = ({ text, ts }: { text: string; ts: number }): DataBatchItem => ({
  portName: PORT,
  data: text,
  bytes: textToBytes(text),
  ts,
});
/** The recording holds every chunk. */
const RECORDED = CHUNKS.map(logEntry);

const store = () => useSessionStore.getState();
const shown = (): SessionRecord => store().sessions.get(PORT)!;
const hasRecord = (key: string) => store().sessions.has(key);

/** Chunks heard by the window's feed, then folded: those of an awaited session are kept back as they come. */
function fold(from: number, to: number): void {
  store().appendDataBatch(CHUNKS.slice(from, to).map(heardItem).filter((item) => !keepsBack(item, hasRecord)));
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
    "a tab taken in after a reload: the log read holds chunks 0 to 8, the page heard from chunk 5",
    () => {
      const heard = CHUNKS.slice(5, 10).map(heardItem);
      store().putSession(PORT, recordFromRecording(PORT, SETTINGS, RECORDED.slice(0, 9), heard, 5_000));
      fold(10, CHUNKS.length);
    },
  ],
  [
    "a tab taken in whose log read ended before the page heard anything",
    () => {
      const heard = CHUNKS.slice(6, 9).map(heardItem);
      store().putSession(PORT, recordFromRecording(PORT, SETTINGS, RECORDED.slice(0, 6), heard, 5_000));
      fold(9, CHUNKS.length);
    },
  ],
  [
    "a tab whose buffer was cleared twice, once in the middle of a line",
    () => {
      store().addSession(PORT, SETTINGS);
      fold(0, 4);
      store().clearBuffer(PORT);
      const { text, ts } = CHUNKS[4]!;
      store().appendDataBatch([heardItem({ text: text.slice(0, 4), ts })]);
      store().clearBuffer(PORT);
      store().appendDataBatch([heardItem({ text: text.slice(4), ts })]);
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

    const draft = { line: target.lineIndex + shown().recordLineBase, lineText: target.data, editingId: null, text: "spike" };
    const comments = saveComment([], draft, 9_000, () => "c_spike")!;
    expect(comments[0]!.line).toBe(16);

    // The live tab shows it on the line commented, and so does the reopened recording.
    expect(placeComments(comments, shown().lines, shown().recordLineBase).lineById.get("c_spike")).toBe(target.lineIndex);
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
