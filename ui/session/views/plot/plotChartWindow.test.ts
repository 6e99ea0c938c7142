import { describe, expect, it } from "vitest";
import { chartWindow } from "./plotChartWindow";
import type { PlotData } from "./plotSeries";

function series(values: (number | null)[][], firstTick = 0): PlotData {
  const count = values[0].length;
  return {
    channels: values.map((v, c) => ({ label: `c${c}`, values: v })),
    ticks: Array.from({ length: count }, (_, i) => firstTick + i),
    lineIndices: Array.from({ length: count }, (_, i) => 100 + i),
  };
}

describe("chartWindow", () => {
  it("hands over a window of up to one sample per pixel whole", () => {
    const data = series([[1, 2, 3, 4, 5, 6], [null, null, 7, 8, 9, 10]], 40);
    expect(chartWindow(data, 1, 5, 4)).toEqual({
      data: [
        [41, 42, 43, 44],
        [2, 3, 4, 5],
        [null, 7, 8, 9],
      ],
      positions: [1, 2, 3, 4],
    });
  });

  it("gives each column of two pixels its lowest and highest value in the order they came, at its first and last sample", () => {
    // Three columns of four samples; the second channel has no value before sample 6.
    const data = series([
      [5, 1, 9, 3, 2, 8, 0, 4, 6, 6, 6, 6],
      [null, null, null, null, null, null, 7, 1, 3, 2, 5, 4],
    ]);
    expect(chartWindow(data, 0, 12, 6)).toEqual({
      data: [
        [0, 3, 4, 7, 8, 11],
        [1, 9, 8, 0, 6, 6],
        [null, null, 7, 1, 2, 5],
      ],
      positions: [0, 3, 4, 7, 8, 11],
    });
  });

  it("keeps every column's extent and the window's ends on a long noisy series", () => {
    let seed = 3;
    const noise = () => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return (seed % 2001) - 1000;
    };
    const values = Array.from({ length: 10_000 }, noise);
    const data = series([values], 500);
    const start = 137;
    const end = 9_900;
    const columns = 700;
    const shown = chartWindow(data, start, end, 2 * columns + 1);
    const [ticks, ys] = shown.data as [number[], number[]];
    expect(ticks).toHaveLength(2 * columns);
    expect(ticks[0]).toBe(500 + start);
    expect(ticks.at(-1)).toBe(500 + end - 1);
    for (let column = 0; column < columns; column++) {
      const from = start + Math.floor((column * (end - start)) / columns);
      const to = start + Math.floor(((column + 1) * (end - start)) / columns);
      const part = values.slice(from, to);
      const pair = ys.slice(2 * column, 2 * column + 2);
      expect([Math.min(...pair), Math.max(...pair)]).toEqual([Math.min(...part), Math.max(...part)]);
    }
    expect(shown.positions.map((p) => data.ticks[p])).toEqual(ticks);
  });
});
