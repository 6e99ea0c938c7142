// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import type { RawChunk } from "../../store/sessionTypes";
import { chunk, texts, useViewRoot } from "../byteViewTestKit";
import { HexDumpView, type HexDumpViewProps } from "./HexView";

const view = useViewRoot();

function render(chunks: readonly RawChunk[], extra: Partial<HexDumpViewProps> = {}) {
  view.render(<HexDumpView chunks={chunks} autoScroll isHistorical={false} onAutoScrollChange={() => {}} {...extra} />);
}

// A chunk that counts how often its bytes are read, to see whether it is formatted again.
function countedChunk(hex: string, ts: number) {
  const reads = { count: 0 };
  const bytes = chunk(hex).bytes;
  const c: RawChunk = {
    get bytes() {
      reads.count++;
      return bytes;
    },
    ts,
    direction: "rx",
  };
  return { c, reads };
}

describe("HexDumpView", () => {
  it("draws one card per chunk with direction, time, size and dump", () => {
    const ts = new Date(2026, 0, 2, 3, 4, 5, 6).getTime();
    render([chunk("41 00 7F", ts, "rx"), chunk("0D", ts + 1, "tx")]);
    const c = view.container;
    expect(texts(c, ".vx-dir-badge")).toEqual(["RX", "TX"]);
    expect(texts(c, ".vx-hex-time")).toEqual(["03:04:05.006", "03:04:05.007"]);
    expect(texts(c, ".vx-hex-size")).toEqual(["3 bytes", "1 byte"]);
    expect(texts(c, ".vx-hex-dump")[0]).toBe(`0000  41 00 7F${" ".repeat(40)}  A··${" ".repeat(13)}`);
    expect(c.querySelector(".vx-hex-dump-tx")).not.toBeNull();
  });

  it("formats only the chunks appended since the last render", () => {
    const chunks: RawChunk[] = [];
    const first = countedChunk("01 02", 1);
    chunks.push(first.c);
    render(chunks);
    const readsAfterFirst = first.reads.count;
    expect(readsAfterFirst).toBeGreaterThan(0);

    // The store appends in place; the pane renders again on its change counter.
    const second = countedChunk("03", 2);
    chunks.push(second.c);
    render(chunks);
    expect(first.reads.count).toBe(readsAfterFirst);
    expect(second.reads.count).toBeGreaterThan(0);
    expect(texts(view.container, ".vx-hex-size")).toEqual(["2 bytes", "1 byte"]);
  });

  it("keeps the cards of a full buffer while autoscroll is off and rebuilds them once it is on", () => {
    const chunks = [chunk("01", 1), chunk("02", 2)];
    render(chunks);
    // At its cap the buffer drops the oldest chunk for each new one.
    chunks.shift();
    chunks.push(chunk("03 03 03", 3));
    render(chunks, { autoScroll: false });
    expect(texts(view.container, ".vx-hex-size")).toEqual(["1 byte", "1 byte"]);
    render(chunks, { autoScroll: true });
    expect(texts(view.container, ".vx-hex-size")).toEqual(["1 byte", "3 bytes"]);
  });

  it("starts afresh when the buffer was cleared", () => {
    render([chunk("01", 1), chunk("02", 2)]);
    render([chunk("AA BB", 3)]);
    expect(texts(view.container, ".vx-hex-size")).toEqual(["2 bytes"]);
  });

  it.each<[string, boolean, RawChunk[], string[]]>([
    ["historical", true, [], ["Hex Dump is only available on live sessions.", "Historical logs were recorded as text. Switch to Console to view."]],
    ["live without data", false, [], ["No data yet — hex bytes will appear as they arrive."]],
  ])("shows the empty state when %s", (_, isHistorical, chunks, lines) => {
    render(chunks, { isHistorical });
    expect(texts(view.container, ".vx-bytes-empty > div")).toEqual(lines);
  });
});
