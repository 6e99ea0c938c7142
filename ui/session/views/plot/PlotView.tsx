// The Plot mode of a session pane: a line chart of the series through a
// movable window of samples that follows the newest samples until the user
// scrolls, drags, moves the slider or seeks. The chart is created when the
// channel count changes and otherwise only handed new data.

import { useEffect, useLayoutEffect, useRef, useState } from "react";
import uPlot from "uplot";
import { channelColour, channelColourAt } from "../../../common/channelColours";
import "uplot/dist/uPlot.min.css";
import { PlotHeader } from "./PlotHeader";
import { chartWindow, type ChartWindow } from "./plotChartWindow";
import { lineStroke, PLOT_LINE_WIDTH, strokedCopies } from "./plotLineStroke";
import { drawPlotMarkers } from "./plotMarkers";
import type { PlotData } from "./plotSeries";
import { resolveThemeColour } from "./plotTheme";
import {
  DEFAULT_WINDOW_SIZE,
  dragScrollTarget,
  scrolledTo,
  seekWindow,
  wheelScrollTarget,
  windowRange,
  windowSizeFromText,
  zoomedSize,
  type WindowState,
} from "./plotWindow";
import "./plotView.css";

export interface PlotViewProps {
  data: PlotData;
  /** Line indexes that carry a comment (the pane's comments by line); absent without a vault folder. */
  commentAnnotations?: ReadonlyMap<number, unknown>;
  /** The pane's selected line. */
  seekToLineIndex: number | null;
  /** A click on a sample: its line index. */
  onPointClick: (lineIndex: number | null) => void;
  /** Opens the setup dialog; without it the "Plot setup" button is not shown. */
  onConfigure?: () => void;
  /** The line index at the window's start after each scroll; null when back to live. */
  onScrollRequest?: (lineIndex: number | null) => void;
}

const DRAG_THRESHOLD_PX = 4;

/**
 * Smoothed lines while the window holds fewer samples than the plot is wide;
 * denser windows are drawn straight, which the chart thins to one column per
 * pixel: a curve through several samples per pixel looks the same and costs
 * many times more to draw.
 */
function smoothedWhileSparse(): uPlot.Series.PathBuilder | undefined {
  const spline = uPlot.paths.spline?.();
  const linear = uPlot.paths.linear?.();
  if (!spline || !linear) return spline ?? linear;
  return (u, seriesIdx, idx0, idx1) => (idx1 - idx0 < u.bbox.width ? spline : linear)(u, seriesIdx, idx0, idx1);
}

function chartOptions(data: PlotData, width: number, height: number, drawHook: (u: uPlot) => void): uPlot.Options {
  const axisColour = resolveThemeColour("--vellox-ink-3");
  const gridColour = resolveThemeColour("--vellox-border-strong");
  const axis = { stroke: axisColour, grid: { stroke: gridColour }, ticks: { stroke: gridColour } };
  const stroke = lineStroke(PLOT_LINE_WIDTH, window.devicePixelRatio || 1);
  const colours = ["", ...data.channels.map((_channel, i) => resolveThemeColour(channelColourAt(i)))];
  const smoothed = smoothedWhileSparse();
  const stroked = smoothed && strokedCopies(smoothed, stroke.copies, colours);
  const paths = stroked?.paths;
  return {
    width,
    height,
    padding: [8, 12, null, null],
    legend: { show: false },
    cursor: { drag: { x: false, y: false } },
    scales: { x: { time: false } },
    axes: [{ ...axis, values: (_u, splits) => splits.map((v) => String(v)) }, axis],
    series: [
      {},
      ...data.channels.map((channel, i) => ({
        label: channel.label,
        stroke: colours[i + 1],
        width: stroke.width,
        points: { show: false },
        spanGaps: false,
        ...(paths ? { paths } : {}),
      })),
    ],
    hooks: { draw: [drawHook], ...(stroked && stroke.copies.length > 0 ? { drawSeries: [stroked.drawSeries] } : {}) },
  };
}

/** The series and window the chart shows; it can lag the props by up to one animation frame. */
interface ShownWindow {
  data: PlotData;
  start: number;
  end: number;
  chart: ChartWindow;
}

function shownWindow(data: PlotData, start: number, end: number, pixels: number): ShownWindow {
  return { data, start, end, chart: chartWindow(data, start, end, pixels) };
}

/** The chart's width in drawing pixels. */
function drawingWidth(element: HTMLElement): number {
  return Math.round((element.clientWidth || 600) * (window.devicePixelRatio || 1));
}

export function PlotView({ data, commentAnnotations, seekToLineIndex, onPointClick, onConfigure, onScrollRequest }: PlotViewProps) {
  const [windowState, setWindowState] = useState<WindowState>({ size: DEFAULT_WINDOW_SIZE, live: true, viewStart: 0 });
  const [sizeText, setSizeText] = useState(String(DEFAULT_WINDOW_SIZE));
  const [grabbing, setGrabbing] = useState(false);
  const area = useRef<HTMLDivElement>(null);
  const chart = useRef<uPlot | null>(null);
  const dragged = useRef(false);
  // What the chart was last handed: maps a point under the cursor back to its sample.
  const shown = useRef<ShownWindow | null>(null);
  // The animation frame that will hand the chart new data; 0 when none is due.
  const pendingFrame = useRef(0);
  // Read when the chart is made or resized, not on every update: reading it forces a layout.
  const pixels = useRef(0);

  const total = data.ticks.length;
  const range = windowRange(total, windowState);
  const { start, end, maxStart } = range;
  const channelCount = data.channels.length;

  // What the event handlers and the draw hook read; kept current on every render.
  const current = useRef({ data, windowState, range, seekToLineIndex, commentAnnotations, onPointClick, onScrollRequest });
  current.current = { data, windowState, range, seekToLineIndex, commentAnnotations, onPointClick, onScrollRequest };

  const applyScroll = (k: number | null) => {
    const { data: d, windowState: state } = current.current;
    const next = scrolledTo(state, d.ticks.length, k);
    setWindowState(next);
    current.current.windowState = next;
    const report = current.current.onScrollRequest;
    if (report) report(next.live ? null : (d.lineIndices[next.viewStart] ?? null));
  };

  // A window that grew past the data is pulled back; live mode stays off.
  useEffect(() => {
    if (!windowState.live && windowState.viewStart > maxStart) setWindowState((s) => ({ ...s, viewStart: maxStart }));
  }, [windowState.live, windowState.viewStart, maxStart]);

  // Chart life: one chart per channel count.
  useLayoutEffect(() => {
    const element = area.current;
    if (element === null || channelCount === 0) return;
    const width = element.clientWidth || 600;
    const height = element.clientHeight ? Math.max(element.clientHeight - 4, 100) : 300;
    const drawHook = (u: uPlot) => {
      const { seekToLineIndex: seek, commentAnnotations: comments } = current.current;
      const drawn = shown.current;
      if (drawn === null || (seek === null && (comments === undefined || comments.size === 0))) return;
      const { data: d, start: from, end: to } = drawn;
      drawPlotMarkers({
        ctx: u.ctx,
        area: u.bbox,
        dpr: window.devicePixelRatio || 1,
        ticks: d.ticks.slice(from, to),
        lineIndices: d.lineIndices.slice(from, to),
        seekTarget: seek,
        commented: comments,
        tickToPixel: (tick) => u.valToPos(tick, "x", true),
      });
    };
    const { data: d, range: r } = current.current;
    pixels.current = drawingWidth(element);
    shown.current = shownWindow(d, r.start, r.end, pixels.current);
    const created = new uPlot(chartOptions(d, width, height, drawHook), shown.current.chart.data, element);
    chart.current = created;
    return () => {
      cancelAnimationFrame(pendingFrame.current);
      pendingFrame.current = 0;
      created.destroy();
      chart.current = null;
      shown.current = null;
    };
  }, [channelCount]);

  // Every change of the data or the window replaces the chart's data, at most
  // once per animation frame: updates that come faster are drawn together,
  // and the drawing does not lengthen the task that brought the data.
  useEffect(() => {
    if (chart.current === null || pendingFrame.current !== 0) return;
    pendingFrame.current = requestAnimationFrame(() => {
      pendingFrame.current = 0;
      const shownChart = chart.current;
      if (shownChart === null) return;
      const { data: d, range: r } = current.current;
      shown.current = shownWindow(d, r.start, r.end, pixels.current);
      shownChart.setData(shown.current.chart.data);
    });
  }, [data, start, end]);

  // Seeking: centre on the selected line's sample when it lies outside the window; always redraw the markers.
  useEffect(() => {
    if (seekToLineIndex !== null) {
      const { data: d, windowState: state } = current.current;
      const next = seekWindow(state, d.lineIndices, seekToLineIndex);
      if (next !== state) setWindowState(next);
    }
    chart.current?.redraw(false, false);
  }, [seekToLineIndex]);

  // Comments added or removed while the plot is shown.
  useEffect(() => {
    chart.current?.redraw(false, false);
  }, [commentAnnotations]);

  useEffect(() => {
    const element = area.current;
    if (element === null || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      const shownChart = chart.current;
      if (shownChart === null) return;
      shownChart.setSize({ width: element.clientWidth, height: Math.max(element.clientHeight - 4, 100) });
      // A wider or narrower chart shows more or fewer columns.
      const { data: d, range: r } = current.current;
      pixels.current = drawingWidth(element);
      shown.current = shownWindow(d, r.start, r.end, pixels.current);
      shownChart.setData(shown.current.chart.data);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // Wheel: horizontal scrolls, vertical zooms; the page itself does not scroll.
  useEffect(() => {
    const element = area.current;
    if (element === null) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const { data: d, windowState: state } = current.current;
      if (Math.abs(event.deltaX) >= Math.abs(event.deltaY)) {
        const target = wheelScrollTarget(state, d.ticks.length, event.deltaX);
        if (target !== null) applyScroll(target);
      } else {
        const size = zoomedSize(state.size, event.deltaY);
        const next = { ...state, size };
        setWindowState(next);
        current.current.windowState = next;
        setSizeText(String(size));
      }
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
    // Added once: the handler reads everything through `current`.
  }, []);

  const onMouseDown = (event: React.MouseEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    dragged.current = false;
    const pressX = event.clientX;
    const startAtPress = current.current.range.start;
    const width = area.current?.clientWidth ?? 0;
    setGrabbing(true);
    const onMove = (move: MouseEvent) => {
      const dx = move.clientX - pressX;
      if (Math.abs(dx) < DRAG_THRESHOLD_PX) return;
      dragged.current = true;
      applyScroll(dragScrollTarget(startAtPress, dx, current.current.windowState.size, width));
    };
    const onUp = () => {
      setGrabbing(false);
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
  };

  const onClick = () => {
    if (dragged.current) return;
    const idx = chart.current?.cursor.idx;
    if (idx === null || idx === undefined) return;
    const drawn = shown.current;
    const position = drawn?.chart.positions[idx];
    const lineIndex = position === undefined ? undefined : drawn?.data.lineIndices[position];
    if (lineIndex !== undefined) onPointClick(lineIndex);
  };

  const commitSizeText = () => {
    const size = windowSizeFromText(sizeText);
    if (size === null) {
      setSizeText(String(windowState.size));
      return;
    }
    setWindowState((s) => ({ ...s, size }));
    setSizeText(String(size));
  };

  return (
    <div className="vx-plot">
      <PlotHeader
        data={data}
        start={start}
        end={end}
        live={windowState.live}
        sizeText={sizeText}
        onSizeTextChange={setSizeText}
        onSizeTextCommit={commitSizeText}
        onGoLive={() => applyScroll(null)}
        onConfigure={onConfigure}
      />
      <div
        ref={area}
        className={`vx-plot-area${grabbing ? " vx-plot-area-grabbing" : ""}`}
        data-testid="plot-area"
        onMouseDown={channelCount > 0 ? onMouseDown : undefined}
        onClick={channelCount > 0 ? onClick : undefined}
      >
        {channelCount === 0 && (
          <div className="vx-plot-empty">
            <div>Nothing is being plotted yet.</div>
            <div>
              Open <b>Plot setup</b> to choose which lines and values to read.
            </div>
          </div>
        )}
      </div>
      {total > windowState.size && (
        <div className="vx-plot-slider" data-testid="plot-slider">
          <span>←</span>
          <input
            type="range"
            min={0}
            max={maxStart}
            value={start}
            style={{ accentColor: windowState.live ? "var(--vellox-success)" : channelColour(1) }}
            onChange={(event) => applyScroll(Number(event.target.value))}
          />
          <span>→</span>
          <span className="vx-plot-range">{`${start}–${end} / ${total}`}</span>
        </div>
      )}
    </div>
  );
}
