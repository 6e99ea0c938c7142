import { describe, expect, it } from "vitest";
import {
  dragScrollTarget,
  scrolledTo,
  seekWindow,
  wheelScrollTarget,
  windowRange,
  windowSizeFromText,
  zoomedSize,
  type WindowState,
} from "./plotWindow";

const live: WindowState = { size: 500, live: true, viewStart: 0 };

describe("plot window", () => {
  it("follows the newest samples while live and pulls a stale start back", () => {
    expect(windowRange(300, live)).toEqual({ start: 0, end: 300, maxStart: 0 });
    expect(windowRange(10_000, live)).toEqual({ start: 9_500, end: 10_000, maxStart: 9_500 });
    expect(windowRange(600, { ...live, live: false, viewStart: 900 }).start).toBe(100);
  });

  it.each<[number | null, WindowState]>([
    [null, { size: 500, live: true, viewStart: 9_500 }],
    [9_500, { size: 500, live: true, viewStart: 9_500 }],
    [-20, { size: 500, live: false, viewStart: 0 }],
    [1_234, { size: 500, live: false, viewStart: 1_234 }],
  ])("scrolls to %s", (k, expected) => {
    expect(scrolledTo(live, 10_000, k)).toEqual(expected);
  });

  it("moves by a twentieth of the window on a horizontal wheel, not at all when everything is shown", () => {
    expect(wheelScrollTarget(live, 10_000, -3)).toBe(9_475);
    expect(wheelScrollTarget(live, 400, 3)).toBeNull();
  });

  it.each<[number, number, number]>([
    [500, 1, 575],
    [500, -1, 435],
    [10, -1, 10],
    [9_999, 1, 10_000],
  ])("zooms %i by wheel %i to %i", (size, deltaY, expected) => {
    expect(zoomedSize(size, deltaY)).toBe(expected);
  });

  it.each<[string, number | null]>([
    ["abc", null],
    ["5", null],
    ["20000", 10_000],
    ["12.7", 12],
    ["10", 10],
  ])("window-size field %j", (text, expected) => {
    expect(windowSizeFromText(text)).toBe(expected);
  });

  it("centres a seek target outside the window and leaves live mode", () => {
    const lineIndices = Array.from({ length: 2_000 }, (_, i) => i * 2);
    expect(seekWindow(live, lineIndices, 200)).toEqual({ size: 500, live: false, viewStart: 0 });
    expect(seekWindow(live, lineIndices, 1_000)).toEqual({ size: 500, live: false, viewStart: 250 });
    expect(seekWindow(live, lineIndices, 3_998)).toBe(live);
    expect(seekWindow(live, lineIndices, 3)).toBe(live);
  });

  it("drags to the right towards earlier samples", () => {
    expect(dragScrollTarget(9_500, 60, 500, 600)).toBe(9_450);
    expect(dragScrollTarget(100, 5, 500, 0)).toBe(-2_400);
  });
});
