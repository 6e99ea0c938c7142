import { beforeEach, describe, expect, it } from "vitest";
import { awaitChunks, awaitEveryPort, keepsBack, resetAwaitedChunks, takeAwaitedChunks } from "./awaitedChunks";
import type { DataBatchItem } from "./sessionTypes";

const item = (portName: string, data: string): DataBatchItem => ({ portName, data, bytes: new Uint8Array(0), ts: 1 });
const shown = new Set(["SHOWN"]);
const hasRecord = (key: string) => shown.has(key);
/** The chunks of `items` queued for the fold as they come; the others are kept back. */
const queued = (items: DataBatchItem[]) => items.filter((i) => !keepsBack(i, hasRecord));
const datas = (items: readonly DataBatchItem[]) => items.map((i) => `${i.portName}:${i.data}`);

beforeEach(resetAwaitedChunks);

describe("chunks of a session the window is about to show", () => {
  it("are folded as they come when nothing is awaited", () => {
    const batch = [item("SHOWN", "a"), item("OTHER", "b")];
    expect(queued(batch)).toEqual(batch);
  });

  it("wait, in order, for the awaited session and are handed over once", () => {
    awaitChunks("NEW");
    expect(datas(queued([item("NEW", "1"), item("SHOWN", "a"), item("OTHER", "x")]))).toEqual([
      "SHOWN:a",
      "OTHER:x",
    ]);
    expect(datas(queued([item("NEW", "2")]))).toEqual([]);
    expect(datas(takeAwaitedChunks("NEW"))).toEqual(["NEW:1", "NEW:2"]);
    expect(takeAwaitedChunks("NEW")).toEqual([]);
    expect(datas(queued([item("NEW", "3")]))).toEqual(["NEW:3"]);
  });

  it("of every unknown port wait while the page has not heard which sessions it takes in", () => {
    const end = awaitEveryPort();
    expect(datas(queued([item("A", "1"), item("B", "1"), item("SHOWN", "s")]))).toEqual(["SHOWN:s"]);
    awaitChunks("A");
    end();
    expect(datas(queued([item("A", "2"), item("B", "2")]))).toEqual(["B:2"]);
    expect(datas(takeAwaitedChunks("A"))).toEqual(["A:1", "A:2"]);
    expect(takeAwaitedChunks("B")).toEqual([]);
  });
});
