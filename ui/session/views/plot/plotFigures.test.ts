import { describe, expect, it } from "vitest";
import { channelWindowStats, formatPlotValue, thinnedNote } from "./plotFigures";
import type { PlotData } from "./plotSeries";

describe("channelWindowStats", () => {
  const channel = { label: "t", values: [null, null, 4, 1, 7, 2] };
  it.each<[number, number, (number | null)[]]>([
    [0, 6, [2, 1, 7, 3.5]],
    [2, 4, [1, 1, 4, 2.5]],
    [0, 2, [null, null, null, null]],
    [5, 99, [2, 2, 2, 2]],
  ])("window %i–%i", (start, end, [current, min, max, avg]) => {
    expect(channelWindowStats(channel, start, end)).toEqual({ current, min, max, avg });
  });
});

describe("formatPlotValue", () => {
  it.each<[number | null, string]>([
    [null, "—"],
    [23.4, "23.400"],
    [-0.0625, "-0.063"],
    [99.9994, "99.999"],
    [100, "100.00"],
    [-123.456, "-123.46"],
    // The decimals follow the size of the value, not of its rounded text.
    [999.996, "1000.00"],
    [1000, "1000.0"],
    [12345.25, "12345.3"],
  ])("%s", (value, text) => {
    expect(formatPlotValue(value)).toBe(text);
  });
});

describe("thinnedNote", () => {
  const data = (held: number, totalSamples?: number): PlotData => ({
    channels: [],
    ticks: new Array<number>(held).fill(0),
    lineIndices: new Array<number>(held).fill(0),
    totalSamples,
  });

  it("tells how many samples of a thinned recording are shown", () => {
    expect(thinnedNote(data(10_000, 25_600), "en-US")).toEqual({
      text: "↓10k/26k",
      title: "Log has 25,600 samples; showing 10,000 evenly-spaced",
    });
  });

  it("says nothing when every sample is held", () => {
    expect(thinnedNote(data(300))).toBeNull();
    expect(thinnedNote(data(10_000, 10_000))).toBeNull();
  });
});
