import { describe, expect, it } from "vitest";
import type { RawChunk } from "../store/sessionTypes";
import { bytesOfHex } from "./byteViewTestKit";
import { decodeFramesByGap, splitFramesByGap, type ByteFrame, type CachedFrame } from "./gapFrames";

const chunk = (hex: string, ts: number, direction: "rx" | "tx" = "rx"): RawChunk => ({ bytes: bytesOfHex(hex), ts, direction });

describe("splitFramesByGap", () => {
  it("takes a frame's time and direction from its first chunk with bytes and skips empty chunks", () => {
    const frames = splitFramesByGap([chunk("", 0, "tx"), chunk("01", 1), chunk("", 2), chunk("02", 3), chunk("03", 20)], 10);
    expect(frames).toEqual([
      { bytes: [1, 2], ts: 1, direction: "rx" },
      { bytes: [3], ts: 20, direction: "rx" },
    ]);
  });
});

describe("decodeFramesByGap", () => {
  function decoder() {
    const cache = new WeakMap<RawChunk, CachedFrame<{ bytes: number[] }>>();
    const decoded: number[][] = [];
    const run = (chunks: readonly RawChunk[], key: unknown = null) =>
      decodeFramesByGap(chunks, 10, cache, key, (frame: ByteFrame) => {
        decoded.push(frame.bytes);
        return { bytes: frame.bytes };
      });
    return { run, decoded };
  }

  it("decodes only new and still growing frames as the chunk list grows, and everything again for another key", () => {
    const { run, decoded } = decoder();
    const chunks = [chunk("01", 0), chunk("02", 50), chunk("03", 55)];
    const first = run(chunks);
    expect(decoded).toEqual([[1], [2, 3]]);

    chunks.push(chunk("04", 58), chunk("05", 100));
    const second = run(chunks);
    expect(second[0]).toBe(first[0]);
    expect(decoded.slice(2)).toEqual([[2, 3, 4], [5]]);

    // The buffer at its cap drops its oldest chunk: the frames left keep their decoding.
    chunks.shift();
    const third = run(chunks);
    expect(third).toEqual([{ bytes: [2, 3, 4] }, { bytes: [5] }]);
    expect(third[0]).toBe(second[1]);
    expect(decoded).toHaveLength(4);

    run(chunks, "other");
    expect(decoded).toHaveLength(6);
  });
});
