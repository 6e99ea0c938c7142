// How the chart strokes its lines. A canvas draws a line of at most one
// device pixel on a fast path, and a wider one through a general outline fill
// that costs about ten times more: a live chart of several dense channels
// redrawn on every update spends most of each frame there. So while the
// plot's line is over one and at most two device pixels wide, the chart's
// own stroke is left out and each series' path is stroked three times one
// device pixel wide, shifted to the corners of a small triangle around it:
// the three cover a band of the line's width whichever way the line runs.

import type uPlot from "uplot";

/** The plot's line width in CSS pixels. */
export const PLOT_LINE_WIDTH = 1.5;

export interface StrokeOffset {
  x: number;
  y: number;
}

/** The series `width` (CSS pixels) the chart strokes with, and where (device pixels) the hook strokes each line instead. */
export interface LineStroke {
  width: number;
  copies: StrokeOffset[];
}

// Across the line, three lines at the corners span from 1.5 to √3 times the
// triangle's circumradius, depending on the line's direction: aim between.
const RADIUS_PER_EXTRA_PIXEL = 2 / (1.5 + Math.sqrt(3));

/**
 * How a line `width` CSS pixels wide is stroked at `dpr`: as three one-pixel
 * lines while it is over one and at most two device pixels wide (the chart's
 * own stroke then zero wide, which it skips); otherwise by the chart as one
 * line of that width.
 */
export function lineStroke(width: number, dpr: number): LineStroke {
  const thickness = width * dpr;
  if (thickness <= 1 || thickness > 2) return { width, copies: [] };
  const radius = (thickness - 1) * RADIUS_PER_EXTRA_PIXEL;
  const copies = [90, 210, 330].map((degrees) => {
    const angle = (degrees * Math.PI) / 180;
    return { x: radius * Math.cos(angle), y: -radius * Math.sin(angle) };
  });
  return { width: 0, copies };
}

export interface StrokedCopies {
  paths: uPlot.Series.PathBuilder;
  /** The chart's hook after each series is drawn. */
  drawSeries: (u: uPlot, seriesIdx: number) => void;
}

/**
 * `build`, remembering each series' paths, and the hook that strokes them at
 * `copies` (nothing when empty): in the series' colour (`colours` by series
 * index), one device pixel wide, aligned to pixel centres as the chart aligns
 * its own, clipped to the plot area and to the series' gaps.
 */
export function strokedCopies(build: uPlot.Series.PathBuilder, copies: readonly StrokeOffset[], colours: readonly string[]): StrokedCopies {
  const built = new Map<number, uPlot.Series.Paths | null>();
  const paths: uPlot.Series.PathBuilder = (u, seriesIdx, idx0, idx1) => {
    const result = build(u, seriesIdx, idx0, idx1);
    built.set(seriesIdx, result);
    return result;
  };
  const drawSeries = (u: uPlot, seriesIdx: number) => {
    const line = built.get(seriesIdx)?.stroke;
    if (copies.length === 0 || !(line instanceof Path2D)) return;
    const gaps = built.get(seriesIdx)?.clip;
    const { ctx, bbox } = u;
    ctx.save();
    ctx.beginPath();
    ctx.rect(bbox.left, bbox.top, bbox.width, bbox.height);
    ctx.clip();
    if (gaps instanceof Path2D) ctx.clip(gaps);
    ctx.strokeStyle = colours[seriesIdx] ?? "";
    ctx.lineWidth = 1;
    ctx.lineJoin = "round";
    ctx.setLineDash([]);
    for (const { x, y } of copies) {
      ctx.setTransform(1, 0, 0, 1, x + 0.5, y + 0.5);
      ctx.stroke(line);
    }
    ctx.restore();
  };
  return { paths, drawSeries };
}
