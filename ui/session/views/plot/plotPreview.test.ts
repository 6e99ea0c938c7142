import { describe, expect, it } from "vitest";
import type { SessionLine } from "../../store/sessionTypes";
import { previewSampleLines } from "./plotPreview";

describe("previewSampleLines", () => {
  it("keeps the received texts among the last 400 lines, oldest first", () => {
    const lines: SessionLine[] = Array.from({ length: 500 }, (_, i) => ({
      data: `l${i}`,
      lineIndex: i,
      direction: i % 2 === 0 ? "rx" : "tx",
      ts: 0,
    }));
    const texts = previewSampleLines(lines);
    expect(texts).toHaveLength(200);
    expect(texts[0]).toBe("l100");
    expect(texts[199]).toBe("l498");
  });
});
