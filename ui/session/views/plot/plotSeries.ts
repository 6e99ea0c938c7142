// The plot series of one session: numbered samples and named channels built
// from the session's received lines, rebuilt when the session or the
// configuration changes and extended with only the new lines on every store
// update. Extending gives the same series as reading every line again.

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

/** The series as the builder holds it: unboxed columns, aligned. */
interface SeriesColumns {
  labels: string[];
  values: PlotColumn[];
  ticks: PlotColumn;
  lineIndices: PlotColumn;
  /** Only for a thinned recording: the number of samples before thinning. */
  totalSamples?: number;
}

/** The pane's series and what it needs to extend it. Owned by one pane. */
export interface PlotBuilder {
  config: PlotConfig;
  columns: SeriesColumns;
  nextTick: number;
  /** Label to channel position; a `Map`, so any label is an ordinary key. */
  channelOf: Map<string, number>;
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

function emptyColumns(): SeriesColumns {
  return { labels: [], values: [], ticks: new PlotColumn(), lineIndices: new PlotColumn() };
}

export function createPlotBuilder(config: PlotConfig): PlotBuilder {
  return {
    config,
    columns: emptyColumns(),
    nextTick: 0,
    channelOf: new Map(),
    readPosition: 0,
    lastLine: null,
    points: new PlotPointList(),
  };
}

function reset(builder: PlotBuilder): void {
  builder.columns = emptyColumns();
  builder.nextTick = 0;
  builder.channelOf = new Map();
  builder.readPosition = 0;
  builder.lastLine = null;
}

/** Reads `lines` from position `from` into the builder's series; returns the number of samples added. */
function takeLines(builder: PlotBuilder, lines: readonly SessionLine[], from: number): number {
  const { columns, channelOf, config, points } = builder;
  const { labels, values } = columns;
  // The sample at which each channel last got a value from the line being read.
  const filledAt: number[] = values.map(() => -1);
  let added = 0;
  for (let i = from; i < lines.length; i++) {
    const line = lines[i];
    // A gap marker is the page's own text, not the device's.
    if (line.direction !== "rx" || line.droppedBytes !== undefined) continue;
    if (!readPlotLine(line.data, config, points)) continue;
    const sample = columns.ticks.length;
    for (let p = 0; p < points.length; p++) {
      const label = points.labels[p];
      let position = channelOf.get(label);
      if (position === undefined) {
        position = values.length;
        channelOf.set(label, position);
        labels.push(label);
        values.push(new PlotColumn(sample));
        filledAt.push(-1);
      }
      // The first point with a label gives the channel's value for this sample.
      if (filledAt[position] !== sample) {
        filledAt[position] = sample;
        values[position].push(points.values[p]);
      }
    }
    // A channel the line does not mention repeats its last value (none while it has none).
    for (let position = 0; position < values.length; position++) {
      if (filledAt[position] !== sample) values[position].push(values[position].last());
    }
    columns.ticks.push(builder.nextTick++);
    columns.lineIndices.push(line.lineIndex);
    added++;
  }
  return added;
}

/** Drops the oldest samples beyond the cap from every column, keeping them aligned. */
function keepNewest(columns: SeriesColumns): void {
  const excess = columns.ticks.length - PLOT_SAMPLE_CAP;
  if (excess <= 0) return;
  columns.ticks.dropOldest(excess);
  columns.lineIndices.dropOldest(excess);
  for (const column of columns.values) column.dropOldest(excess);
}

/** The columns as a `PlotData` of its own, which later appends cannot change. */
function published(columns: SeriesColumns): PlotData {
  const data: PlotData = {
    channels: columns.labels.map((label, c) => ({ label, values: columns.values[c].toArray() })),
    ticks: columns.ticks.toArray() as number[],
    lineIndices: columns.lineIndices.toArray() as number[],
  };
  if (columns.totalSamples !== undefined) data.totalSamples = columns.totalSamples;
  return data;
}

function picked(column: PlotColumn, positions: readonly number[]): PlotColumn {
  const out = new PlotColumn();
  for (const p of positions) out.push(column.at(p));
  return out;
}

/** Exactly `PLOT_SAMPLE_CAP` evenly spaced samples of a longer series, first and last included. */
function thinned(columns: SeriesColumns): SeriesColumns {
  const total = columns.ticks.length;
  const step = (total - 1) / (PLOT_SAMPLE_CAP - 1);
  const positions = Array.from({ length: PLOT_SAMPLE_CAP }, (_, k) => Math.min(Math.round(k * step), total - 1));
  return {
    labels: columns.labels,
    values: columns.values.map((column) => picked(column, positions)),
    ticks: picked(columns.ticks, positions),
    lineIndices: picked(columns.lineIndices, positions),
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
  takeLines(builder, lines, 0);
  return published(builder.columns);
}

/**
 * Rebuilds the series from the session's lines: a recording from all of them
 * (thinned to the cap), a live session from its last `PLOT_SAMPLE_CAP` lines.
 */
export function buildPlotData(builder: PlotBuilder, session: PlotSource | null, config: PlotConfig): PlotData {
  builder.config = config;
  reset(builder);
  if (session === null) return emptyPlotData();
  const historical = session.status === "historical";
  const from = historical ? 0 : Math.max(0, session.lines.length - PLOT_SAMPLE_CAP);
  takeLines(builder, session.lines, from);
  remember(builder, session);
  if (historical && builder.columns.ticks.length > PLOT_SAMPLE_CAP) builder.columns = thinned(builder.columns);
  return published(builder.columns);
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
    const hadSamples = builder.columns.ticks.length > 0 || builder.columns.values.length > 0;
    reset(builder);
    const added = takeLines(builder, session.lines, 0);
    remember(builder, session);
    keepNewest(builder.columns);
    return added > 0 || hadSamples ? published(builder.columns) : null;
  }
  // New lines are always the last of the buffer, also while it drops its oldest.
  const from = firstLineAtOrAfter(session.lines, builder.readPosition);
  const added = takeLines(builder, session.lines, from);
  remember(builder, session);
  if (added === 0) return null;
  keepNewest(builder.columns);
  return published(builder.columns);
}
