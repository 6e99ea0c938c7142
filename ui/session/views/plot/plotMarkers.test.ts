import { describe, expect, it } from "vitest";
import { drawPlotMarkers, type MarkerInput } from "./plotMarkers";

// Records what is drawn: each stroke as its colour, width and dash, each fill as its colour.
function recordingContext() {
  const drawn: string[] = [];
  let dash: number[] = [];
  const ctx = {
    strokeStyle: "",
    fillStyle: "",
    lineWidth: 0,
    save() {},
    restore() {},
    beginPath() {},
    moveTo() {},
    lineTo() {},
    closePath() {},
    setLineDash(d: number[]) {
      dash = d;
    },
    stroke() {
      drawn.push(`line ${ctx.strokeStyle} ${ctx.lineWidth} [${dash.join(",")}]`);
    },
    fill() {
      drawn.push(`fill ${ctx.fillStyle}`);
    },
  };
  return { ctx: ctx as unknown as CanvasRenderingContext2D, drawn };
}

function draw(extra: Partial<MarkerInput>) {
  const { ctx, drawn } = recordingContext();
  drawPlotMarkers({
    ctx,
    area: { left: 10, top: 0, width: 100, height: 50 },
    dpr: 2,
    ticks: [0, 1, 2],
    lineIndices: [7, 8, 9],
    seekTarget: null,
    commented: undefined,
    // Tick 2 lies right of the plot area.
    tickToPixel: (tick) => 20 + tick * 50,
    ...extra,
  });
  return drawn;
}

describe("drawPlotMarkers", () => {
  it("draws the selected line over a comment on the same line, and skips markers outside the area", () => {
    expect(draw({ seekTarget: 8, commented: new Map([[7, "c"], [8, "c"], [9, "c"]]) })).toEqual([
      "line rgba(250,204,21,0.45) 3 [6,6]",
      "fill rgba(250,204,21,0.9)",
      "line rgba(250,204,21,0.9) 4 []",
      "fill rgba(250,204,21,1)",
    ]);
  });

  it("draws nothing without comments or a selection", () => {
    expect(draw({ commented: new Map() })).toEqual([]);
    expect(draw({ seekTarget: 8, ticks: [], lineIndices: [] })).toEqual([]);
  });
});
