// A window never folds past a hole in a session's numbering: what follows waits for what is missing.
import { describe, expect, it } from "vitest";
import { itemsAfter, splitAtHoles } from "./chunkGaps";
import { encodeBase64ForTest } from "./chunkTestKit";
import type { DataBatchItem } from "./sessionTypes";

const chunk = (port: string, seq: number): DataBatchItem => ({
  portName: port,
  data: `${port}${seq}`,
  bytes: new Uint8Array(0),
  ts: seq,
  mark: { seq, line: null, recording: 0 },
});
const gap = (port: string): DataBatchItem => ({ portName: port, data: "gap", bytes: new Uint8Array(0), ts: 0, gap: { bytes: 5, recorded: false } });
const names = (items: readonly DataBatchItem[]) => items.map((item) => item.data);

describe("splitAtHoles", () => {
  it.each<[string, Record<string, number | undefined>, DataBatchItem[], string[], Record<string, number>]>([
    ["in sequence", { A: 3 }, [chunk("A", 4), chunk("A", 5)], ["A4", "A5"], {}],
    ["already held: passed on, the fold leaves it out", { A: 5 }, [chunk("A", 4), chunk("A", 6)], ["A4", "A6"], {}],
    ["a window's first chunk starts it", { A: 0 }, [chunk("A", 40), chunk("A", 41)], ["A40", "A41"], {}],
    ["a hole holds what follows, of that port only", { A: 3, B: 1 }, [chunk("A", 6), chunk("B", 2), chunk("A", 7)], ["B2"], { A: 3 }],
    ["data dropped on the way on purpose: the next number starts again", { A: 3 }, [gap("A"), chunk("A", 9)], ["gap", "A9"], {}],
    ["a port without a record is not checked", {}, [chunk("Z", 9)], ["Z9"], {}],
  ])("%s", (_name, lastSeq, items, ready, holes) => {
    const split = splitAtHoles(items, (port) => lastSeq[port], new Set());
    expect(names(split.ready)).toEqual(ready);
    expect(Object.fromEntries(split.holes)).toEqual(holes);
  });

  it("holds every chunk of a port whose hole is being filled", () => {
    const split = splitAtHoles([chunk("A", 4), chunk("B", 2)], (port) => (port === "A" ? 3 : 1), new Set(["A"]));
    expect(names(split.ready)).toEqual(["B2"]);
    expect(names(split.held.get("A") ?? [])).toEqual(["A4"]);
  });
});

describe("itemsAfter", () => {
  const history = (firstSeq: number) => ({
    chunks: [
      { base64: encodeBase64ForTest(new TextEncoder().encode("ok\n")), data: "", dir: "rx" as const, ts: 1, seq: firstSeq, line: 7, recording: 2 },
      { base64: encodeBase64ForTest(new TextEncoder().encode("GO\r\n")), data: "GO\r\n", dir: "tx" as const, ts: 2, seq: firstSeq + 1, line: 8, recording: 2 },
    ],
    firstSeq,
    lineStart: "",
    nextSeq: firstSeq + 2,
    recordedLines: 9,
    recording: 2,
  });

  it("gives the missed chunks, received and sent, with their numbers", () => {
    const items = itemsAfter("A", history(11), 10, true);
    expect(items.map((item) => [item.direction ?? "rx", item.data, item.mark?.seq, item.mark?.line])).toEqual([
      ["rx", "ok\n", 11, 7],
      ["tx", "GO\r\n", 12, 8],
    ]);
  });

  it("says what the program no longer keeps", () => {
    const items = itemsAfter("A", history(20), 10, true);
    expect(items[0]?.gap).toEqual({ bytes: null, recorded: true });
    expect(items.length).toBe(3);
  });
});
