import { describe, expect, it } from "vitest";
import { lineStroke, PLOT_LINE_WIDTH } from "./plotLineStroke";

/** Where one-pixel lines at `offsets` cross the normal of a line running at `degrees`, sorted. */
function crossings(offsets: { x: number; y: number }[], degrees: number): number[] {
  const angle = (degrees * Math.PI) / 180;
  const normal = { x: -Math.sin(angle), y: Math.cos(angle) };
  return offsets.map((o) => o.x * normal.x + o.y * normal.y).sort((a, b) => a - b);
}

describe("plot line stroke", () => {
  it.each([1, 1.25, 4 / 3])("draws the line as one-pixel lines covering its width at %s device pixels per pixel", (dpr) => {
    const { width, offsets } = lineStroke(PLOT_LINE_WIDTH, dpr);
    expect(width * dpr).toBeCloseTo(1, 12);
    expect(offsets).toHaveLength(3);
    const thickness = PLOT_LINE_WIDTH * dpr;
    // Every direction a line can run: the band it covers is close to the width, centred, without holes.
    for (let degrees = 0; degrees < 180; degrees += 5) {
      const at = crossings(offsets, degrees);
      const band = at[at.length - 1] - at[0] + 1;
      expect(band).toBeGreaterThan(thickness * 0.95);
      expect(band).toBeLessThan(thickness * 1.05);
      for (let i = 1; i < at.length; i++) expect(at[i] - at[i - 1]).toBeLessThanOrEqual(1);
    }
    expect(offsets.reduce((sum, o) => sum + o.x, 0)).toBeCloseTo(0, 12);
    expect(offsets.reduce((sum, o) => sum + o.y, 0)).toBeCloseTo(0, 12);
  });

  it.each([0.5, 1.5, 2, 3])("strokes one line of the plot's width at %s device pixels per pixel", (dpr) => {
    expect(lineStroke(PLOT_LINE_WIDTH, dpr)).toEqual({ width: PLOT_LINE_WIDTH, offsets: [{ x: 0, y: 0 }] });
  });
});
