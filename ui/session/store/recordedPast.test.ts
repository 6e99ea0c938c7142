import { describe, expect, it } from "vitest";
import type { LogEntry } from "../../bindings/records";
import { bytesToHex } from "../../common/hex";
import { textToBytes } from "../bytes";
import { chunksAfterRecording } from "./recordedPast";
import type { DataBatchItem } from "./sessionTypes";

type Chunk = [data: string, ts: number];

const rx = ([data, ts]: Chunk): LogEntry => ({ ts, data, dir: "rx", hex: bytesToHex(textToBytes(data)) });
const heard = ([data, ts]: Chunk): DataBatchItem => ({ portName: "P", data, bytes: textToBytes(data), ts });
const gap: DataBatchItem = { portName: "P", data: "", bytes: new Uint8Array(0), ts: 4, gap: { bytes: 9, recorded: true } };

describe("the chunks heard live that the log read did not hold", () => {
  it.each<[string, LogEntry[], DataBatchItem[], string[]]>([
    ["nothing heard", [rx(["a", 1])], [], []],
    ["an empty log: all", [], [heard(["a", 1])], ["a"]],
    [
      "the log's last records are the first heard",
      [rx(["a", 1]), rx(["b", 2]), rx(["c", 3])],
      [heard(["b", 2]), heard(["c", 3]), heard(["d", 4])],
      ["d"],
    ],
    ["everything heard is in the log", [rx(["a", 1]), rx(["b", 2])], [heard(["b", 2])], []],
    ["heard only after the log ended", [rx(["a", 1])], [heard(["b", 2]), heard(["c", 3])], ["b", "c"]],
    [
      "repeating readings are told apart by their stamps",
      [rx(["t 21\n", 1]), rx(["t 22\n", 2]), rx(["t 21\n", 3])],
      [heard(["t 21\n", 3]), heard(["t 22\n", 4])],
      ["t 22\n"],
    ],
    [
      "two identical chunks within one millisecond, the log holding the first",
      [rx(["x", 1]), rx(["x", 5])],
      [heard(["x", 5]), heard(["x", 5])],
      ["x"],
    ],
    [
      "sent records in the log are not heard and do not count",
      [rx(["a", 1]), { ts: 2, data: "go\n", dir: "tx", hex: null }, rx(["b", 3])],
      [heard(["b", 3]), heard(["c", 4])],
      ["c"],
    ],
    ["same stamp, other bytes: not the same chunk", [rx(["a", 1])], [heard(["b", 1])], ["b"]],
    [
      "chunks heard with a hole before the log's end (the old page's last events, then the new page's)",
      [rx(["a", 1]), rx(["b", 2]), rx(["c", 3]), rx(["d", 4])],
      [heard(["a", 1]), heard(["c", 3]), heard(["d", 4]), heard(["e", 5])],
      ["e"],
    ],
    ["a gap heard after the overlap stays", [rx(["a", 1]), rx(["b", 2])], [heard(["b", 2]), gap, heard(["c", 5])], ["", "c"]],
  ])("%s", (_name, entries, chunks, after) => {
    expect(chunksAfterRecording(entries, chunks).map((item) => item.data)).toEqual(after);
  });
});
