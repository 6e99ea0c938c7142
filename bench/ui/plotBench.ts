// Runs in the browser: times the plot series (full build and per-tick
// append), the plot view's redraw with the real chart, and the live variables,
// each beside a baseline measured in the same run.
import { createElement } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import type { SessionLine, SessionRecord } from "../../ui/session/store/sessionTypes";
import type { ExtractRule } from "../../ui/session/variables/extractRules";
import { createVariableTracker, extractVariables, trackVariables } from "../../ui/session/variables/extractVariables";
import type { PlotConfig } from "../../ui/session/views/plot/plotParser";
import { appendPlotSamples, buildPlotData, createPlotBuilder } from "../../ui/session/views/plot/plotSeries";
import { PlotView } from "../../ui/session/views/plot/PlotView";

const TICK_MS = 33;
const LINE_CAP = 100_000;
const CONFIG: PlotConfig = { mode: "sentinel", sentinel: ">", rules: [] };

type Source = Pick<SessionRecord, "status" | "lines" | "nextLineIndex" | "_v">;

/** A marked line with `channels` name:value pairs, as firmware prints one sample. */
function sampleLine(n: number, channels: number): string {
  const pairs: string[] = [];
  for (let c = 0; c < channels; c++) pairs.push(`ch${c}:${(Math.sin(n / 50 + c) * 100).toFixed(2)}`);
  return `>${pairs.join(",")}`;
}

function lineOf(n: number, channels: number): SessionLine {
  // Every tenth line is ordinary log text, as a device mixes both.
  const data = n % 10 === 9 ? `[info] loop ${n} battery=${(3.7 + (n % 7) / 100).toFixed(2)}` : sampleLine(n, channels);
  return { ts: n, data, lineIndex: n, direction: "rx" };
}

function session(count: number, channels: number, status: SessionRecord["status"]): Source {
  const lines = Array.from({ length: count }, (_, n) => lineOf(n, channels));
  return { status, lines, nextLineIndex: count, _v: 1 };
}

/** Appends `count` new lines the way the store does, dropping the oldest past the cap. */
function feed(source: Source, count: number, channels: number): void {
  for (let i = 0; i < count; i++) source.lines.push(lineOf(source.nextLineIndex++, channels));
  if (source.lines.length > LINE_CAP) source.lines.splice(0, source.lines.length - LINE_CAP);
  source._v++;
}

/** The least work any reader of the lines does: each line's text split on its separators. */
function splitEveryLine(lines: readonly SessionLine[]): number {
  let tokens = 0;
  for (const line of lines) tokens += line.data.split(/[,\s]+/).length;
  return tokens;
}

function timed(work: () => unknown): number {
  const start = performance.now();
  work();
  return performance.now() - start;
}

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] ?? 0;
};

export interface BuildRun {
  buildMs: number;
  baselineMs: number;
  samples: number;
}

/** One full build of a live buffer of `count` lines, or of a recording of `count` lines (thinned). */
export function runBuild(count: number, historical: boolean): BuildRun {
  const source = session(count, 4, historical ? "historical" : "connected");
  const builder = createPlotBuilder(CONFIG);
  let samples = 0;
  const buildMs = timed(() => (samples = buildPlotData(builder, source, CONFIG).ticks.length));
  const baselineMs = timed(() => splitEveryLine(source.lines));
  return { buildMs, baselineMs, samples };
}

export interface FeedRun {
  /** Per tick: appending the new lines to the series. */
  appendP50Ms: number;
  appendP95Ms: number;
  /** Per tick: append, render and the chart's redraw of the window. */
  tickP50Ms: number;
  tickP95Ms: number;
  frameP95Ms: number;
  idleFrameP95Ms: number;
}

const nextTick = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function frameIntervals(during: () => Promise<void>): Promise<number[]> {
  const intervals: number[] = [];
  let last = performance.now();
  let running = true;
  const onFrame = (now: number) => {
    intervals.push(now - last);
    last = now;
    if (running) requestAnimationFrame(onFrame);
  };
  requestAnimationFrame(onFrame);
  await during();
  running = false;
  return intervals.slice(1);
}

/**
 * The pane's live loop at `channels` × 10,000 samples: every 33 ms the lines
 * that arrived at `linesPerSecond` are appended and the plot view (with its
 * chart, a 10,000-sample window) is rendered with the new series.
 */
export async function runFeed(channels: number, linesPerSecond: number, ticks: number): Promise<FeedRun> {
  const host = document.createElement("div");
  host.style.cssText = "width:1200px;height:500px;display:flex;flex-direction:column";
  document.body.replaceChildren(host);
  const root = createRoot(host);
  const source = session(12_000, channels, "connected");
  const builder = createPlotBuilder(CONFIG);
  let data = buildPlotData(builder, source, CONFIG);
  const render = () =>
    flushSync(() => root.render(createElement(PlotView, { data, seekToLineIndex: null, onPointClick: () => {} })));
  render();
  // A window of the whole series, as the widest the view allows.
  const size = host.querySelector<HTMLInputElement>(".vx-plot-size input");
  if (size) {
    flushSync(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(size, "10000");
      size.dispatchEvent(new Event("input", { bubbles: true }));
    });
    size.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
  }
  await nextTick(100);
  const idle = await frameIntervals(() => nextTick(ticks * TICK_MS));

  const appendTimes: number[] = [];
  const tickTimes: number[] = [];
  const perTick = (linesPerSecond * TICK_MS) / 1000;
  let owed = 0;
  const busy = await frameIntervals(async () => {
    for (let t = 0; t < ticks; t++) {
      owed += perTick;
      const count = Math.floor(owed);
      owed -= count;
      feed(source, count, channels);
      const start = performance.now();
      const next = appendPlotSamples(builder, source);
      appendTimes.push(performance.now() - start);
      if (next !== null) data = next;
      // The chart draws new data in a microtask after the render, or in the
      // next animation frame, between a callback asked for before the render
      // and one asked for after it.
      let chartStart = 0;
      requestAnimationFrame(() => (chartStart = performance.now()));
      render();
      await Promise.resolve();
      const rendered = performance.now() - start;
      const chartMs = await new Promise<number>((resolve) => requestAnimationFrame(() => resolve(performance.now() - chartStart)));
      tickTimes.push(rendered + chartMs);
      await nextTick(Math.max(0, TICK_MS - (performance.now() - start)));
    }
  });
  root.unmount();
  return {
    appendP50Ms: percentile(appendTimes, 0.5),
    appendP95Ms: percentile(appendTimes, 0.95),
    tickP50Ms: percentile(tickTimes, 0.5),
    tickP95Ms: percentile(tickTimes, 0.95),
    frameP95Ms: percentile(busy, 0.95),
    idleFrameP95Ms: percentile(idle, 0.95),
  };
}

export interface VariablesRun {
  /** Per tick, reading only the new lines. */
  trackP50Ms: number;
  trackP95Ms: number;
  /** Baseline: one full pass over the buffer, as without the tracker. */
  fullPassMs: number;
}

/** Three rules (one that matches nothing, so a full pass reads every line) over 100,000 lines, fed at 1,000 lines/s. */
export function runVariables(ticks: number): VariablesRun {
  const rules: ExtractRule[] = [
    { id: "a", name: "battery", pattern: "battery=([\\d.]+)", unit: "V", enabled: true },
    { id: "b", name: "ch0", pattern: "ch0:(-?[\\d.]+)", unit: "", enabled: true },
    { id: "c", name: "fault", pattern: "fault=(\\w+)", unit: "", enabled: true },
  ];
  const source = session(LINE_CAP, 4, "connected");
  const tracker = createVariableTracker();
  trackVariables(tracker, source, rules);
  const times: number[] = [];
  for (let t = 0; t < ticks; t++) {
    feed(source, 33, 4);
    times.push(timed(() => trackVariables(tracker, source, rules)));
  }
  const fullPassMs = timed(() => extractVariables(source.lines, rules));
  return { trackP50Ms: percentile(times, 0.5), trackP95Ms: percentile(times, 0.95), fullPassMs };
}
