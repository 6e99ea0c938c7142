// The plot series of one session: numbered samples and named channels built
// from the session's received lines, rebuilt when the session or the
// configuration changes and extended with only the new lines on every store
// update. Extending gives the same series as reading every line again.

import { findLinePosition, firstLineAtOrAfter } from "../../console/lineFilter";
import type { SessionLine, SessionRecord } from "../../store/sessionTypes";
import { parsePlotLine, type PlotConfig } from "./plotParser";

/** The most samples a series holds; also the plot view's largest window. */
export const PLOT_SAMPLE_CAP = 10_000;

export interface PlotChannel {
  label: string;
  /** One entry per sample; null only before the channel's first value. */
  values: (number | null)[];
}

export interface PlotData {
  /** In order of first appearance of their labels. */
  channels: PlotChannel[];
  /** Sample numbers, counting from 0 at the last rebuild or clear. */
  ticks: number[];
  /** The `lineIndex` of the line that gave each sample. */
  lineIndices: number[];
  /** Only for a thinned recording: the number of samples before thinning. */
  totalSamples?: number;
}

export type PlotSource = Pick<SessionRecord, "status" | "lines" | "nextLineIndex">;

/** The pane's series and what it needs to extend it. Owned by one pane. */
export interface PlotBuilder {
  config: PlotConfig;
  data: PlotData;
  nextTick: number;
  /** Label to channel position; a `Map`, so any label is an ordinary key. */
  channelOf: Map<string, number>;
  /** The session's `nextLineIndex` at the last run. */
  readPosition: number;
  /** The newest line seen at the last run; tells a cleared and regrown buffer from the old one. */
  lastLine: SessionLine | null;
}

export function emptyPlotData(): PlotData {
  return { channels: [], ticks: [], lineIndices: [] };
}

export function createPlotBuilder(config: PlotConfig): PlotBuilder {
  return { config, data: emptyPlotData(), nextTick: 0, channelOf: new Map(), readPosition: 0, lastLine: null };
}

function reset(builder: PlotBuilder): void {
  builder.data = emptyPlotData();
  builder.nextTick = 0;
  builder.channelOf = new Map();
  builder.readPosition = 0;
  builder.lastLine = null;
}

/** Reads `lines` from position `from` into the builder's series; returns the number of samples added. */
function takeLines(builder: PlotBuilder, lines: readonly SessionLine[], from: number): number {
  const { data, channelOf, config } = builder;
  let added = 0;
  for (let i = from; i < lines.length; i++) {
    const line = lines[i];
    // A gap marker is the page's own text, not the device's.
    if (line.direction !== "rx" || line.droppedBytes !== undefined) continue;
    const points = parsePlotLine(line.data, config);
    if (points === null) continue;
    const sampleValues: (number | undefined)[] = [];
    for (const point of points) {
      let position = channelOf.get(point.label);
      if (position === undefined) {
        position = data.channels.length;
        channelOf.set(point.label, position);
        data.channels.push({ label: point.label, values: new Array<number | null>(data.ticks.length).fill(null) });
      }
      // The first point with a label gives the channel's value for this sample.
      if (sampleValues[position] === undefined) sampleValues[position] = point.value;
    }
    for (let position = 0; position < data.channels.length; position++) {
      const values = data.channels[position].values;
      const previous = values.length > 0 ? values[values.length - 1] : null;
      values.push(sampleValues[position] ?? previous);
    }
    data.ticks.push(builder.nextTick++);
    data.lineIndices.push(line.lineIndex);
    added++;
  }
  return added;
}

/** Drops the oldest samples beyond the cap from every list, keeping them aligned. */
function keepNewest(data: PlotData): void {
  const excess = data.ticks.length - PLOT_SAMPLE_CAP;
  if (excess <= 0) return;
  data.ticks.splice(0, excess);
  data.lineIndices.splice(0, excess);
  for (const channel of data.channels) channel.values.splice(0, excess);
}

/** Exactly `PLOT_SAMPLE_CAP` evenly spaced samples of a longer series, first and last included. */
function thinned(data: PlotData): PlotData {
  const total = data.ticks.length;
  const step = (total - 1) / (PLOT_SAMPLE_CAP - 1);
  const positions = Array.from({ length: PLOT_SAMPLE_CAP }, (_, k) => Math.min(Math.round(k * step), total - 1));
  return {
    channels: data.channels.map((channel) => ({ label: channel.label, values: positions.map((p) => channel.values[p]) })),
    ticks: positions.map((p) => data.ticks[p]),
    lineIndices: positions.map((p) => data.lineIndices[p]),
    totalSamples: total,
  };
}

/** A copy that later appends cannot change. */
function published(data: PlotData): PlotData {
  const copy: PlotData = {
    channels: data.channels.map((channel) => ({ label: channel.label, values: channel.values.slice() })),
    ticks: data.ticks.slice(),
    lineIndices: data.lineIndices.slice(),
  };
  if (data.totalSamples !== undefined) copy.totalSamples = data.totalSamples;
  return copy;
}

function remember(builder: PlotBuilder, session: PlotSource): void {
  builder.readPosition = session.nextLineIndex;
  builder.lastLine = session.lines.length > 0 ? session.lines[session.lines.length - 1] : null;
}

/** Every sample of `lines` from the first, without a cap: the full pass that appending must match. */
export function collectPlotSamples(lines: readonly SessionLine[], config: PlotConfig): PlotData {
  const builder = createPlotBuilder(config);
  takeLines(builder, lines, 0);
  return builder.data;
}

/**
 * Rebuilds the series from the session's lines: a recording from all of them
 * (thinned to the cap), a live session from its last `PLOT_SAMPLE_CAP` lines.
 */
export function buildPlotData(builder: PlotBuilder, session: PlotSource | null, config: PlotConfig): PlotData {
  builder.config = config;
  reset(builder);
  if (session === null) return published(builder.data);
  const historical = session.status === "historical";
  const from = historical ? 0 : Math.max(0, session.lines.length - PLOT_SAMPLE_CAP);
  takeLines(builder, session.lines, from);
  remember(builder, session);
  if (historical && builder.data.ticks.length > PLOT_SAMPLE_CAP) builder.data = thinned(builder.data);
  return published(builder.data);
}

/** Whether the buffer was cleared since the last run, also when it has already grown past the old read position. */
function wasCleared(builder: PlotBuilder, session: PlotSource): boolean {
  if (session.nextLineIndex < builder.readPosition) return true;
  const last = builder.lastLine;
  if (last === null) return false;
  const position = findLinePosition(session.lines, last.lineIndex);
  return position >= 0 && session.lines[position] !== last;
}

/**
 * Extends the series with the lines that arrived since the last run. Returns
 * the new series, or null when it did not change.
 */
export function appendPlotSamples(builder: PlotBuilder, session: PlotSource | null): PlotData | null {
  if (session === null) return null;
  if (wasCleared(builder, session)) {
    const hadSamples = builder.data.ticks.length > 0 || builder.data.channels.length > 0;
    reset(builder);
    const added = takeLines(builder, session.lines, 0);
    remember(builder, session);
    keepNewest(builder.data);
    return added > 0 || hadSamples ? published(builder.data) : null;
  }
  // New lines are always the last of the buffer, also while it drops its oldest.
  const from = firstLineAtOrAfter(session.lines, builder.readPosition);
  const added = takeLines(builder, session.lines, from);
  remember(builder, session);
  if (added === 0) return null;
  keepNewest(builder.data);
  return published(builder.data);
}
