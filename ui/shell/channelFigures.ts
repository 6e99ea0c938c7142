import type { PlotChannel } from "../session/store/plotChannel";

export interface ChannelFigures {
  last: number | null;
  min: number | null;
  max: number | null;
}

export function channelFigures(channel: PlotChannel): ChannelFigures {
  let last: number | null = null;
  let min: number | null = null;
  let max: number | null = null;
  for (const v of channel.values) {
    if (v === null || !Number.isFinite(v)) continue;
    last = v;
    min = min === null || v < min ? v : min;
    max = max === null || v > max ? v : max;
  }
  return { last, min, max };
}

/** "—" for none; one decimal from 100 up in size, three below. */
export function formatFigure(value: number | null): string {
  if (value === null) return "—";
  return Math.abs(value) >= 100 ? value.toFixed(1) : value.toFixed(3);
}
