// The figures in the plot view's header: each channel's current, lowest,
// highest and average value over the visible window, and the note shown when
// a long recording was thinned.

import type { PlotChannel, PlotData } from "./plotSeries";

export interface ChannelStats {
  current: number | null;
  min: number | null;
  max: number | null;
  avg: number | null;
}

/** The figures of the non-null values in [start, end); all null when the window holds none. */
export function channelWindowStats(channel: PlotChannel, start: number, end: number): ChannelStats {
  let current: number | null = null;
  let min = Infinity;
  let max = -Infinity;
  let sum = 0;
  let count = 0;
  const last = Math.min(end, channel.values.length);
  for (let i = Math.max(0, start); i < last; i++) {
    const value = channel.values[i];
    if (value === null) continue;
    current = value;
    if (value < min) min = value;
    if (value > max) max = value;
    sum += value;
    count++;
  }
  if (count === 0) return { current: null, min: null, max: null, avg: null };
  return { current, min, max, avg: sum / count };
}

/** "—" for none; 1 decimal from 1000 up in size, 2 from 100, else 3 (halves away from zero). */
export function formatPlotValue(value: number | null): string {
  if (value === null) return "—";
  const size = Math.abs(value);
  return value.toFixed(size >= 1000 ? 1 : size >= 100 ? 2 : 3);
}

export interface ThinnedNote {
  /** For example "↓10k/26k". */
  text: string;
  title: string;
}

/** The note of a thinned recording, or null when the series holds every sample. */
export function thinnedNote(data: PlotData, locale?: string): ThinnedNote | null {
  const held = data.ticks.length;
  const total = data.totalSamples;
  if (total === undefined || total <= held) return null;
  const grouped = (n: number) => n.toLocaleString(locale);
  return {
    text: `↓${(held / 1000).toFixed(0)}k/${(total / 1000).toFixed(0)}k`,
    title: `Log has ${grouped(total)} samples; showing ${grouped(held)} evenly-spaced`,
  };
}
