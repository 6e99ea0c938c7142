import { describe, expect, it } from "vitest";
import { splitRatioAt } from "./SplitView";

describe("splitRatioAt", () => {
  it.each<[string, number, number]>([
    ["middle", 250, 0.5],
    ["above the top clamps to 0.2", -40, 0.2],
    ["below the bottom clamps to 0.8", 900, 0.8],
    ["a quarter down", 150, 0.25],
  ])("%s", (_name, y, ratio) => {
    expect(splitRatioAt(y, 50, 400)).toBeCloseTo(ratio);
  });

  it("keeps an even split for an area without height", () => {
    expect(splitRatioAt(10, 0, 0)).toBe(0.5);
  });
});
