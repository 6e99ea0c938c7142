import { describe, expect, it } from "vitest";
import { lineStroke, PLOT_LINE_WIDTH, type StrokeOffset } from "./plotLineStroke";

/** Where one-pixel lines at `offsets` cross the normal of a line running at `degrees`, sorted. */
function crossings(offsets: StrokeOffset[], degrees: number): number[] {
  const angle = (degrees * Math.PI) / 180;
  const normal = { x: -Math.sin(angle), y: Math.cos(angle) };
  return offsets.map((o) => o.x * normal.x + o.y * normal.y).sort((a, b) => a - b);
}

describe("plot line stroke", () => {
  it.each([1, 1.25, 4 / 3])("strokes the line three times one pixel wide, covering its width at %s device pixels per pixel", (dpr) => {
    const { width, copies: lines } = lineStroke(PLOT_LINE_WIDTH, dpr);
    // The chart's own stroke is left out.
    expect(width).toBe(0);
    expect(lines).toHaveLength(3);
    const thickness = PLOT_LINE_WIDTH * dpr;
    // Every direction a line can run: the band it covers is close to the width, without holes.
    for (let degrees = 0; degrees < 180; degrees += 5) {
      const at = crossings(lines, degrees);
      const band = at[at.length - 1] - at[0] + 1;
      expect(band).toBeGreaterThan(thickness * 0.95);
      expect(band).toBeLessThan(thickness * 1.05);
      for (let i = 1; i < at.length; i++) expect(at[i] - at[i - 1]).toBeLessThanOrEqual(1);
    }
    // Centred on the path.
    expect(lines.reduce((sum, o) => sum + o.x, 0)).toBeCloseTo(0, 12);
    expect(lines.reduce((sum, o) => sum + o.y, 0)).toBeCloseTo(0, 12);
  });

  it.each([0.5, 1.5, 2, 3])("strokes one line of the plot's width at %s device pixels per pixel", (dpr) => {
    expect(lineStroke(PLOT_LINE_WIDTH, dpr)).toEqual({ width: PLOT_LINE_WIDTH, copies: [] });
  });
});
