// The marks drawn over the chart after every draw: the selected line and the
// commented lines. All sizes are in device pixels.

export interface MarkerArea {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface MarkerInput {
  ctx: CanvasRenderingContext2D;
  area: MarkerArea;
  dpr: number;
  /** The window's ticks and line indices, aligned. */
  ticks: readonly number[];
  lineIndices: readonly number[];
  seekTarget: number | null;
  commented: { has(lineIndex: number): boolean; readonly size: number } | undefined;
  tickToPixel: (tick: number) => number;
}

function triangle(ctx: CanvasRenderingContext2D, x: number, top: number, halfWidth: number, fill: string) {
  ctx.fillStyle = fill;
  ctx.beginPath();
  ctx.moveTo(x - halfWidth, top);
  ctx.lineTo(x + halfWidth, top);
  ctx.lineTo(x, top + 1.8 * halfWidth);
  ctx.closePath();
  ctx.fill();
}

function verticalLine(ctx: CanvasRenderingContext2D, x: number, area: MarkerArea) {
  ctx.beginPath();
  ctx.moveTo(x, area.top);
  ctx.lineTo(x, area.top + area.height);
  ctx.stroke();
}

export function drawPlotMarkers({ ctx, area, dpr, ticks, lineIndices, seekTarget, commented, tickToPixel }: MarkerInput): void {
  const hasComments = commented !== undefined && commented.size > 0;
  if ((!hasComments && seekTarget === null) || ticks.length === 0) return;
  ctx.save();
  for (let i = 0; i < ticks.length; i++) {
    const lineIndex = lineIndices[i];
    const selected = lineIndex === seekTarget;
    if (!selected && !(hasComments && commented.has(lineIndex))) continue;
    const x = Math.round(tickToPixel(ticks[i]));
    if (x < area.left || x > area.left + area.width) continue;
    if (selected) {
      ctx.setLineDash([]);
      ctx.strokeStyle = "rgba(250,204,21,0.9)";
      ctx.lineWidth = 2 * dpr;
      verticalLine(ctx, x, area);
      triangle(ctx, x, area.top, 6 * dpr, "rgba(250,204,21,1)");
    } else {
      ctx.setLineDash([3 * dpr, 3 * dpr]);
      ctx.strokeStyle = "rgba(250,204,21,0.45)";
      ctx.lineWidth = 1.5 * dpr;
      verticalLine(ctx, x, area);
      triangle(ctx, x, area.top, 4 * dpr, "rgba(250,204,21,0.9)");
    }
  }
  ctx.restore();
}
