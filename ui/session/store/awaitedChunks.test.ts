import { beforeEach, describe, expect, it } from "vitest";
import { awaitChunks, awaitEveryPort, foldableNow, resetAwaitedChunks, takeAwaitedChunks } from "./awaitedChunks";
import type { DataBatchItem } from "./sessionTypes";

const item = (portName: string, data: string): DataBatchItem => ({ portName, data, bytes: new Uint8Array(0), ts: 1 });
const shown = new Set(["SHOWN"]);
const hasRecord = (key: string) => shown.has(key);
const datas = (items: readonly DataBatchItem[]) => items.map((i) => `${i.portName}:${i.data}`);

beforeEach(resetAwaitedChunks);

describe("chunks of a session the window is about to show", () => {
  it("are folded as they come when nothing is awaited", () => {
    const batch = [item("SHOWN", "a"), item("OTHER", "b")];
    expect(foldableNow(batch, hasRecord)).toBe(batch);
  });

  it("wait, in order, for the awaited session and are handed over once", () => {
    awaitChunks("NEW");
    expect(datas(foldableNow([item("NEW", "1"), item("SHOWN", "a"), item("OTHER", "x")], hasRecord))).toEqual([
      "SHOWN:a",
      "OTHER:x",
    ]);
    expect(datas(foldableNow([item("NEW", "2")], hasRecord))).toEqual([]);
    expect(datas(takeAwaitedChunks("NEW"))).toEqual(["NEW:1", "NEW:2"]);
    expect(takeAwaitedChunks("NEW")).toEqual([]);
    expect(datas(foldableNow([item("NEW", "3")], hasRecord))).toEqual(["NEW:3"]);
  });

  it("of every unknown port wait while the page has not heard which sessions it takes in", () => {
    const end = awaitEveryPort();
    expect(datas(foldableNow([item("A", "1"), item("B", "1"), item("SHOWN", "s")], hasRecord))).toEqual(["SHOWN:s"]);
    awaitChunks("A");
    end();
    expect(datas(foldableNow([item("A", "2"), item("B", "2")], hasRecord))).toEqual(["B:2"]);
    expect(datas(takeAwaitedChunks("A"))).toEqual(["A:1", "A:2"]);
    expect(takeAwaitedChunks("B")).toEqual([]);
  });
});
