// How the chart strokes its lines. A canvas draws a line of at most one
// device pixel on a fast path, and a wider one through a general outline fill
// that costs about ten times more: a live chart of several dense channels
// redrawn on every update spends most of each frame there. So while the
// plot's line is at most two device pixels wide, it is drawn as three
// one-pixel lines shifted to the corners of a small triangle, which cover a
// band of the line's width whichever way the line runs.

import type uPlot from "uplot";

/** The plot's line width in CSS pixels. */
export const PLOT_LINE_WIDTH = 1.5;

export interface StrokeOffset {
  x: number;
  y: number;
}

/** A stroke drawn as one-pixel lines at `offsets` (device pixels), the series `width` in CSS pixels. */
export interface LineStroke {
  width: number;
  offsets: StrokeOffset[];
}

// Across the line, three lines at the corners span from 1.5 to √3 times the
// triangle's circumradius, depending on the line's direction: aim between.
const RADIUS_PER_EXTRA_PIXEL = 2 / (1.5 + Math.sqrt(3));

/**
 * How a line `width` CSS pixels wide is stroked at `dpr`: as three one-pixel
 * lines while it is over one and at most two device pixels wide, otherwise as
 * one line of that width.
 */
export function lineStroke(width: number, dpr: number): LineStroke {
  const thickness = width * dpr;
  // At most one device pixel is drawn on the fast path as it is.
  if (thickness <= 1 || thickness > 2) return { width, offsets: [{ x: 0, y: 0 }] };
  const radius = (thickness - 1) * RADIUS_PER_EXTRA_PIXEL;
  const offsets = [90, 210, 330].map((degrees) => {
    const angle = (degrees * Math.PI) / 180;
    return { x: radius * Math.cos(angle), y: -radius * Math.sin(angle) };
  });
  return { width: 1 / dpr, offsets };
}

/** `build` with its line stroked as one line per offset. */
export function strokedAt(build: uPlot.Series.PathBuilder, offsets: readonly StrokeOffset[]): uPlot.Series.PathBuilder {
  if (offsets.length === 1) return build;
  return (u, seriesIdx, idx0, idx1) => {
    const paths = build(u, seriesIdx, idx0, idx1);
    const line = paths?.stroke;
    if (!paths || !(line instanceof Path2D)) return paths;
    const band = new Path2D();
    for (const { x, y } of offsets) band.addPath(line, { a: 1, b: 0, c: 0, d: 1, e: x, f: y });
    paths.stroke = band;
    return paths;
  };
}
