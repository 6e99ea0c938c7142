// What the chart is handed for the visible window. A window with more samples
// than the plot has pixel columns is reduced, per two columns, to the lowest
// and highest value of every channel in the order they came: every rise and
// fall still shows at full height, and the chart strokes about one point per
// pixel instead of up to 10,000 per channel, which costs several times less.

import type uPlot from "uplot";
import type { PlotData } from "./plotSeries";

export interface ChartWindow {
  /** The x values (sample numbers) and one list of values per channel. */
  data: uPlot.AlignedData;
  /** For each shown point: the position of its sample in the series. */
  positions: number[];
}

/** The chart data of the samples [start, end) for a plot `pixels` wide. */
export function chartWindow(data: PlotData, start: number, end: number, pixels: number): ChartWindow {
  const count = end - start;
  const columns = Math.floor(pixels / 2);
  if (count <= 2 * columns || columns < 1) {
    return {
      data: [data.ticks.slice(start, end), ...data.channels.map((channel) => channel.values.slice(start, end))],
      positions: Array.from({ length: Math.max(0, count) }, (_, i) => start + i),
    };
  }
  const ticks: number[] = [];
  const positions: number[] = [];
  const series: (number | null)[][] = data.channels.map(() => []);
  for (let column = 0; column < columns; column++) {
    const from = start + Math.floor((column * count) / columns);
    const to = start + Math.floor(((column + 1) * count) / columns);
    // Two points per column of two pixels, at its first and last sample.
    ticks.push(data.ticks[from], data.ticks[to - 1]);
    positions.push(from, to - 1);
    for (let c = 0; c < data.channels.length; c++) {
      const values = data.channels[c].values;
      let low = -1;
      let high = -1;
      let lowest = Infinity;
      let highest = -Infinity;
      for (let i = from; i < to; i++) {
        const value = values[i];
        if (value === null) continue;
        if (value < lowest) {
          lowest = value;
          low = i;
        }
        if (value > highest) {
          highest = value;
          high = i;
        }
      }
      const shown = series[c];
      if (low < 0) shown.push(null, null);
      else if (low <= high) shown.push(lowest, highest);
      else shown.push(highest, lowest);
    }
  }
  return { data: [ticks, ...series], positions };
}
