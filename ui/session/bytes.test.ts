import { describe, expect, it } from "vitest";
import { chunksSince } from "./bytes";
import { appendTxTo, foldDataBatch, newLiveRecord, clearedRecord } from "./store/sessionStore";
import { MAX_RAW_CHUNKS, type SessionRecord } from "./store/sessionTypes";

describe("chunksSince", () => {
  const live = (): SessionRecord =>
    newLiveRecord("p", { baudRate: 9600, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" }, 0);
  const received = (record: SessionRecord, count: number, from = 0): SessionRecord => {
    const items = Array.from({ length: count }, (_, i) => ({
      portName: "p",
      data: "x",
      bytes: Uint8Array.of((from + i) & 255),
      ts: from + i,
    }));
    return foldDataBatch(new Map([["p", record]]), items).get("p") ?? record;
  };

  it("gives the chunks appended after the drawn count, received and echoed", () => {
    let record = received(live(), 3);
    const drawn = record.chunkCount;
    record = appendTxTo(received(record, 2, 3), "hi", 9, [0x68, 0x69]);
    expect(record.chunkCount).toBe(6);
    expect(chunksSince(record, drawn).map((c) => [c.direction, c.ts])).toEqual([
      ["rx", 3],
      ["rx", 4],
      ["tx", 9],
    ]);
    expect(chunksSince(record, record.chunkCount)).toEqual([]);
  });

  it("keeps counting past the trim, so a view that fell behind gets what is left", () => {
    let record = received(live(), MAX_RAW_CHUNKS - 2);
    const drawn = record.chunkCount;
    record = received(record, 5, MAX_RAW_CHUNKS - 2);
    expect(record.rawChunks).toHaveLength(MAX_RAW_CHUNKS);
    expect(record.chunkCount).toBe(MAX_RAW_CHUNKS + 3);
    expect(chunksSince(record, drawn).map((c) => c.ts)).toEqual([0, 1, 2, 3, 4].map((i) => MAX_RAW_CHUNKS - 2 + i));
    expect(chunksSince(record, 0)).toHaveLength(MAX_RAW_CHUNKS);
  });

  it("starts over after a cleared buffer", () => {
    const before = received(live(), 4);
    const after = received(clearedRecord(before), 2, 100);
    expect(after.chunkCount).toBe(2);
    expect(chunksSince(after, before.chunkCount).map((c) => c.ts)).toEqual([100, 101]);
  });
});
