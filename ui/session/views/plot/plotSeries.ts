// The plot series of one session: numbered samples and named channels built
// from the session's received lines, rebuilt when the session or the
// configuration changes and extended with only the new lines on every store
// update. Extending gives the same series as reading every line again.
// Lines are read into unboxed columns first; the series handed out are copies
// that later appends do not change.

import { findLinePosition, firstLineAtOrAfter } from "../../console/lineFilter";
import type { SessionLine, SessionRecord } from "../../store/sessionTypes";
import { PlotColumn } from "./plotColumn";
import { PlotPointList, readPlotLine, type PlotConfig } from "./plotParser";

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

/** The samples read in one run: unboxed columns, aligned, channels in order of first appearance. */
interface SampleBatch {
  /** Per channel of the builder (also those the run did not see), its values in this batch. */
  values: PlotColumn[];
  ticks: PlotColumn;
  lineIndices: PlotColumn;
}

/** The pane's series and what it needs to extend it. Owned by one pane. */
export interface PlotBuilder {
  config: PlotConfig;
  /** The builder's own series, extended in place; only copies of it are handed out. */
  data: PlotData;
  nextTick: number;
  /** Label to channel position; a `Map`, so any label is an ordinary key. */
  channelOf: Map<string, number>;
  labels: string[];
  /** Each channel's newest value, NaN while it has none. */
  lastValues: number[];
  /** The session's `nextLineIndex` at the last run. */
  readPosition: number;
  /** The newest line seen at the last run; tells a cleared and regrown buffer from the old one. */
  lastLine: SessionLine | null;
  /** The points of the line being read, reused from line to line. */
  points: PlotPointList;
}

export function emptyPlotData(): PlotData {
  return { channels: [], ticks: [], lineIndices: [] };
}

export function createPlotBuilder(config: PlotConfig): PlotBuilder {
  return {
    config,
    data: emptyPlotData(),
    nextTick: 0,
    channelOf: new Map(),
    labels: [],
    lastValues: [],
    readPosition: 0,
    lastLine: null,
    points: new PlotPointList(),
  };
}

function reset(builder: PlotBuilder): void {
  builder.data = emptyPlotData();
  builder.nextTick = 0;
  builder.channelOf = new Map();
  builder.labels = [];
  builder.lastValues = [];
  builder.readPosition = 0;
  builder.lastLine = null;
}

/** Reads `lines` from position `from` into a batch of new samples. */
function takeLines(builder: PlotBuilder, lines: readonly SessionLine[], from: number): SampleBatch {
  const { channelOf, config, points, labels, lastValues } = builder;
  const batch: SampleBatch = {
    values: lastValues.map(() => new PlotColumn()),
    ticks: new PlotColumn(),
    lineIndices: new PlotColumn(),
  };
  const { values } = batch;
  // The sample at which each channel last got a value from the line being read.
  const filledAt: number[] = values.map(() => -1);
  for (let i = from; i < lines.length; i++) {
    const line = lines[i];
    // A gap marker is the page's own text, not the device's.
    if (line.direction !== "rx" || line.droppedBytes !== undefined) continue;
    if (!readPlotLine(line.data, config, points)) continue;
    const sample = batch.ticks.length;
    for (let p = 0; p < points.length; p++) {
      const label = points.labels[p];
      let position = channelOf.get(label);
      if (position === undefined) {
        position = values.length;
        channelOf.set(label, position);
        labels.push(label);
        lastValues.push(NaN);
        values.push(new PlotColumn(sample));
        filledAt.push(-1);
      }
      // The first point with a label gives the channel's value for this sample.
      if (filledAt[position] !== sample) {
        filledAt[position] = sample;
        values[position].push(points.values[p]);
        lastValues[position] = points.values[p];
      }
    }
    // A channel the line does not mention repeats its last value (none while it has none).
    for (let position = 0; position < values.length; position++) {
      if (filledAt[position] !== sample) values[position].push(lastValues[position]);
    }
    batch.ticks.push(builder.nextTick++);
    batch.lineIndices.push(line.lineIndex);
  }
  return batch;
}

/** Appends the batch's samples to the builder's own series, keeping the newest `PLOT_SAMPLE_CAP`. */
function addBatch(data: PlotData, labels: readonly string[], batch: SampleBatch): void {
  const held = data.ticks.length;
  const addTo = (values: (number | null)[], column: PlotColumn) => {
    for (let i = 0; i < column.length; i++) {
      const value = column.at(i);
      values.push(value === value ? value : null);
    }
  };
  for (let c = data.channels.length; c < labels.length; c++) {
    data.channels.push({ label: labels[c], values: held === 0 ? [] : new Array<number | null>(held).fill(null) });
  }
  data.channels.forEach((channel, c) => addTo(channel.values, batch.values[c]));
  addTo(data.ticks, batch.ticks);
  addTo(data.lineIndices, batch.lineIndices);
  const excess = data.ticks.length - PLOT_SAMPLE_CAP;
  if (excess <= 0) return;
  data.ticks.splice(0, excess);
  data.lineIndices.splice(0, excess);
  for (const channel of data.channels) channel.values.splice(0, excess);
}

/** A copy of the builder's series that later appends cannot change. */
function published(data: PlotData): PlotData {
  const copy: PlotData = {
    channels: data.channels.map((channel) => ({ label: channel.label, values: channel.values.slice() })),
    ticks: data.ticks.slice(),
    lineIndices: data.lineIndices.slice(),
  };
  if (data.totalSamples !== undefined) copy.totalSamples = data.totalSamples;
  return copy;
}

function picked(column: PlotColumn, positions: readonly number[]): (number | null)[] {
  return positions.map((p) => {
    const value = column.at(p);
    return value === value ? value : null;
  });
}

/** Exactly `PLOT_SAMPLE_CAP` evenly spaced samples of a longer batch, first and last included. */
function thinned(labels: readonly string[], batch: SampleBatch): PlotData {
  const total = batch.ticks.length;
  const step = (total - 1) / (PLOT_SAMPLE_CAP - 1);
  const positions = Array.from({ length: PLOT_SAMPLE_CAP }, (_, k) => Math.min(Math.round(k * step), total - 1));
  return {
    channels: labels.map((label, c) => ({ label, values: picked(batch.values[c], positions) })),
    ticks: picked(batch.ticks, positions) as number[],
    lineIndices: picked(batch.lineIndices, positions) as number[],
    totalSamples: total,
  };
}

function remember(builder: PlotBuilder, session: PlotSource): void {
  builder.readPosition = session.nextLineIndex;
  builder.lastLine = session.lines.length > 0 ? session.lines[session.lines.length - 1] : null;
}

/** Every sample of `lines` from the first, without a cap: the full pass that appending must match. */
export function collectPlotSamples(lines: readonly SessionLine[], config: PlotConfig): PlotData {
  const builder = createPlotBuilder(config);
  const batch = takeLines(builder, lines, 0);
  return {
    channels: builder.labels.map((label, c) => ({ label, values: batch.values[c].toArray() })),
    ticks: batch.ticks.toArray() as number[],
    lineIndices: batch.lineIndices.toArray() as number[],
  };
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
  const batch = takeLines(builder, session.lines, from);
  remember(builder, session);
  if (historical && batch.ticks.length > PLOT_SAMPLE_CAP) builder.data = thinned(builder.labels, batch);
  else addBatch(builder.data, builder.labels, batch);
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
    const batch = takeLines(builder, session.lines, 0);
    remember(builder, session);
    if (batch.ticks.length === 0 && !hadSamples) return null;
    addBatch(builder.data, builder.labels, batch);
    return published(builder.data);
  }
  // New lines are always the last of the buffer, also while it drops its oldest.
  const from = firstLineAtOrAfter(session.lines, builder.readPosition);
  const batch = takeLines(builder, session.lines, from);
  remember(builder, session);
  if (batch.ticks.length === 0) return null;
  addBatch(builder.data, builder.labels, batch);
  return published(builder.data);
}
