// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useViewRoot } from "../../../common/viewRootTestKit";
import type { PlotData } from "./plotSeries";

// jsdom has no canvas, no Path2D and no matchMedia; the chart widget needs all
// three even to load. Drawing calls go nowhere, so tests read the DOM only.
vi.hoisted(() => {
  const noop = new Proxy({}, { get: (_target, name) => (name === "measureText" ? () => ({ width: 0 }) : () => {}) });
  Object.defineProperty(window, "matchMedia", {
    configurable: true,
    value: () => ({ matches: false, addEventListener: () => {}, removeEventListener: () => {} }),
  });
  HTMLCanvasElement.prototype.getContext = (() => noop) as unknown as HTMLCanvasElement["getContext"];
  (globalThis as { Path2D?: unknown }).Path2D = class {
    moveTo() {}
    lineTo() {}
    bezierCurveTo() {}
    rect() {}
    arc() {}
    closePath() {}
    addPath() {}
  };
});

import { PlotView, type PlotViewProps } from "./PlotView";

// The drag test counts on the area having no width (see there): jsdom's own sizes.
const view = useViewRoot({ laidOut: false });
let clicks: (number | null)[];
let scrolls: (number | null)[];

beforeEach(() => {
  clicks = [];
  scrolls = [];
});

/** `n` samples; the line index of sample i is 10 + i. */
function series(n: number, channels: Record<string, (i: number) => number | null>, totalSamples?: number): PlotData {
  const data: PlotData = {
    ticks: Array.from({ length: n }, (_, i) => i),
    lineIndices: Array.from({ length: n }, (_, i) => 10 + i),
    channels: Object.entries(channels).map(([label, value]) => ({ label, values: Array.from({ length: n }, (_, i) => value(i)) })),
  };
  if (totalSamples !== undefined) data.totalSamples = totalSamples;
  return data;
}

function render(data: PlotData, extra: Partial<PlotViewProps> = {}) {
  view.render(
    <PlotView
      data={data}
      seekToLineIndex={null}
      onPointClick={(i) => clicks.push(i)}
      onScrollRequest={(i) => scrolls.push(i)}
      onConfigure={() => {}}
      {...extra}
    />,
  );
}

const text = () => view.container.textContent ?? "";
const area = () => view.container.querySelector<HTMLElement>('[data-testid="plot-area"]')!;
const sizeField = () => view.container.querySelector<HTMLInputElement>(".vx-plot-size input")!;
const rangeText = () => view.container.querySelector(".vx-plot-range")?.textContent ?? null;
const button = (label: string) => [...view.container.querySelectorAll("button")].find((b) => b.textContent?.includes(label));
const figures = () =>
  [...view.container.querySelectorAll('[data-testid="plot-channel"]')].map((c) => [...c.children].slice(1).map((s) => s.textContent));
const wheel = (deltaX: number, deltaY: number) =>
  act(() => area().dispatchEvent(new WheelEvent("wheel", { deltaX, deltaY, bubbles: true, cancelable: true })));

function typeSize(value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(sizeField(), value);
    sizeField().dispatchEvent(new Event("input", { bubbles: true }));
  });
  act(() => sizeField().dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
}

describe("PlotView", () => {
  it("shows its empty texts and no chart without channels", () => {
    render(series(0, {}));
    expect(text()).toContain("No data yet");
    expect(text()).toContain("Nothing is being plotted yet.");
    expect(text()).toContain("Open Plot setup to choose which lines and values to read.");
    expect(button("↓ CSV")!.disabled).toBe(true);
    expect(text()).not.toContain("LIVE");
    expect(view.container.querySelector(".uplot")).toBeNull();
  });

  it("shows each channel's figures over the window, with — for a channel without values", () => {
    render(series(300, { temp: (i) => (i % 2 === 0 ? 10 : 30), late: () => null, big: () => 1234.56 }));
    expect(figures()).toEqual([
      ["temp", "30.000", "↓10.000 ↑30.000 ⌀20.000"],
      ["late", "—", "↓— ↑— ⌀—"],
      ["big", "1234.6", "↓1234.6 ↑1234.6 ⌀1234.6"],
    ]);
    // 300 samples fit a window of 500: live, and no slider row.
    expect(text()).toContain("LIVE");
    expect(view.container.querySelector('[data-testid="plot-slider"]')).toBeNull();
    expect(button("⚙ Plot setup")!.title).toBe("Choose which lines and values get plotted");
  });

  it("notes a thinned recording", () => {
    render(series(10_000, { v: (i) => i }, 26_000));
    const note = view.container.querySelector<HTMLElement>(".vx-plot-thinned")!;
    expect(note.textContent).toBe("↓10k/26k");
    expect(note.title).toBe(`Log has ${(26_000).toLocaleString()} samples; showing ${(10_000).toLocaleString()} evenly-spaced`);
  });

  it("creates the chart once per channel count and keeps it while data arrives", () => {
    render(series(5, { a: (i) => i }));
    const chart = view.container.querySelector(".uplot");
    expect(chart).not.toBeNull();
    render(series(6, { a: (i) => i }));
    expect(view.container.querySelector(".uplot")).toBe(chart);
    render(series(7, { a: (i) => i, b: (i) => i }));
    expect(view.container.querySelectorAll(".uplot")).toHaveLength(1);
    expect(view.container.querySelector(".uplot")).not.toBe(chart);
  });

  it("zooms with the vertical wheel within 10 to 10,000", () => {
    render(series(5, { a: (i) => i }));
    wheel(0, 1);
    expect(sizeField().value).toBe("575");
    render(series(5, { a: (i) => i }));
    for (let i = 0; i < 80; i++) wheel(0, 1);
    expect(sizeField().value).toBe("10000");
    for (let i = 0; i < 80; i++) wheel(0, -1);
    expect(sizeField().value).toBe("10");
  });

  it("zooms in from 500 to 435", () => {
    render(series(5, { a: (i) => i }));
    wheel(0, -1);
    expect(sizeField().value).toBe("435");
  });

  it.each([
    { typed: "abc", shown: "500" },
    { typed: "5", shown: "500" },
    { typed: "20000", shown: "10000" },
    { typed: "12.7", shown: "12" },
  ])("reads the window-size text $typed as $shown", ({ typed, shown }) => {
    render(series(5, { a: (i) => i }));
    typeSize(typed);
    expect(sizeField().value).toBe(shown);
  });

  it("scrolls with the horizontal wheel, leaves live mode and goes live again", () => {
    render(series(1000, { a: (i) => i }));
    expect(rangeText()).toBe("500–1000 / 1000");
    wheel(-30, 0);
    expect(rangeText()).toBe("475–975 / 1000");
    expect(scrolls).toEqual([10 + 475]);
    expect(text()).not.toContain("LIVE");
    // The window's figures follow it.
    expect(figures()[0][1]).toBe("974.00");
    act(() => button("▶ Go Live")!.click());
    expect(rangeText()).toBe("500–1000 / 1000");
    expect(scrolls).toEqual([485, null]);
    // Scrolling to the right end returns to live mode too.
    wheel(-30, 0);
    wheel(30, 0);
    expect(scrolls).toEqual([485, null, 485, null]);
    expect(text()).toContain("LIVE");
  });

  it("does nothing on a horizontal wheel when every sample is shown", () => {
    render(series(300, { a: (i) => i }));
    wheel(-30, 0);
    expect(scrolls).toEqual([]);
    expect(text()).toContain("LIVE");
  });

  it("centres on a selected line outside the window", () => {
    render(series(2000, { a: (i) => i }));
    render(series(2000, { a: (i) => i }), { seekToLineIndex: 10 + 100 });
    expect(rangeText()).toBe("0–500 / 2000");
    render(series(2000, { a: (i) => i }), { seekToLineIndex: 10 + 1000 });
    expect(rangeText()).toBe("750–1250 / 2000");
    // A line that gave no sample leaves the window where it is.
    render(series(2000, { a: (i) => i }), { seekToLineIndex: 5 });
    expect(rangeText()).toBe("750–1250 / 2000");
  });

  it("scrolls on a drag of 4 px or more and then ignores the click that ends it", () => {
    render(series(1000, { a: (i) => i }));
    const mouse = (type: string, clientX: number, target: EventTarget) =>
      act(() => target.dispatchEvent(new MouseEvent(type, { clientX, button: 0, bubbles: true })));
    mouse("mousedown", 100, area());
    mouse("mousemove", 103, window);
    expect(rangeText()).toBe("500–1000 / 1000");
    // The area has no width in jsdom, which counts as 1 px: any real drag reaches the start.
    mouse("mousemove", 105, window);
    mouse("mouseup", 105, window);
    expect(rangeText()).toBe("0–500 / 1000");
    act(() => area().click());
    expect(clicks).toEqual([]);
  });
});
