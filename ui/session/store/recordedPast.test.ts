// A session taken in by a window that did not see it start: what the program kept, the recording's
// older lines and the chunks heard meanwhile give the lines every other window shows, under the
// recording's numbers, each chunk once.
import { describe, expect, it } from "vitest";
import type { HistoryChunk, LogEntry, SessionHistory } from "../../bindings/records";
import { encodeBase64ForTest } from "./chunkTestKit";
import { bytesToHex } from "../../common/hex";
import { textToBytes } from "../bytes";
import { recordFromHistory } from "./recordedPast";
import type { DataBatchItem } from "./sessionTypes";

const SETTINGS = { baudRate: 9600, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };

/** A chunk as the program numbered it: [direction, text, seq, line of the recording or null]. */
type Numbered = ["rx" | "tx", string, number, number | null];

const kept = ([dir, text, seq, line]: Numbered): HistoryChunk => ({
  base64: encodeBase64ForTest(textToBytes(text)),
  data: dir === "tx" ? text : "",
  dir,
  ts: seq,
  seq,
  line,
  recording: 1,
});
const heard = ([dir, text, seq, line]: Numbered): DataBatchItem => ({
  portName: "P",
  data: text,
  bytes: textToBytes(text),
  ts: seq,
  ...(dir === "tx" ? { direction: "tx" as const } : {}),
  mark: { seq, line, recording: 1 },
});
const logged = (dir: "rx" | "tx", data: string, ts: number): LogEntry => ({ ts, data, dir, hex: bytesToHex(textToBytes(data)) });

function history(chunks: Numbered[], recordedLines: number, lineStart = ""): SessionHistory {
  return {
    chunks: chunks.map(kept),
    firstSeq: chunks[0]?.[2] ?? 1,
    lineStart: encodeBase64ForTest(textToBytes(lineStart)),
    nextSeq: (chunks[chunks.length - 1]?.[2] ?? 0) + 1,
    recordedLines,
    recording: 1,
  };
}

const shown = (record: ReturnType<typeof recordFromHistory>) =>
  record.lines.map((line) => `${line.recordLine ?? "-"} ${line.direction} ${line.data}`);

describe("a session taken in", () => {
  it.each<[string, SessionHistory, LogEntry[] | null, Numbered[], string[]]>([
    [
      "not recording: what the program kept, its unfinished line first, heard chunks once",
      history([["rx", "lo\nb", 5, null], ["tx", "PING\r\n", 6, null]], 0, "hel"),
      null,
      [["tx", "PING\r\n", 6, null], ["rx", "ye\n", 7, null]],
      ["- rx hello", "- tx PING", "- rx bye"],
    ],
    [
      "recording: the log's lines older than the first kept recorded chunk, then the kept ones",
      history([["rx", "c\n", 9, 2], ["tx", "GO\n", 10, 3]], 4),
      [logged("rx", "a\nb\n", 1), logged("rx", "c\n", 2), logged("tx", "GO\n", 3)],
      [["rx", "d\n", 11, 4]],
      ["0 rx a", "1 rx b", "2 rx c", "3 tx GO", "4 rx d"],
    ],
    [
      "a log read after more was recorded: its newer lines come once, as heard",
      history([], 2),
      [logged("rx", "a\nb\n", 1), logged("rx", "c\n", 2)],
      [["rx", "c\n", 12, 2]],
      ["0 rx a", "1 rx b", "2 rx c"],
    ],
    [
      "a stop kept in the numbers: unrecorded chunks have none, the next recorded goes on",
      history([["rx", "x\n", 20, null], ["rx", "y\n", 21, 1]], 2),
      [logged("rx", "w\n", 1), logged("rx", "y\n", 3)],
      [],
      ["0 rx w", "- rx x", "1 rx y"],
    ],
  ])("%s", (_name, kept, entries, heardChunks, lines) => {
    const record = recordFromHistory("P", SETTINGS, kept, entries, heardChunks.map(heard), 0);
    expect(shown(record)).toEqual(lines);
    expect(record.lines.map((line) => line.lineIndex)).toEqual(lines.map((_, i) => i));
  });
});
