import { describe, expect, it } from "vitest";
import type { Direction, SessionLine, SessionStatus } from "../../store/sessionTypes";
import type { PlotConfig } from "./plotParser";
import {
  PLOT_SAMPLE_CAP,
  appendPlotSamples,
  buildPlotData,
  collectPlotSamples,
  createPlotBuilder,
  type PlotData,
  type PlotSource,
} from "./plotSeries";

const config: PlotConfig = {
  mode: "sentinel",
  sentinel: ">",
  rules: [{ id: "r", name: "temp", pattern: "T=(\\d+)", enabled: true }],
};

// A session buffer as the store keeps it: rising line numbers, oldest lines
// dropped past a cap, numbering from 0 again after a clear.
class Buffer implements PlotSource {
  lines: SessionLine[] = [];
  nextLineIndex = 0;
  constructor(
    public status: SessionStatus = "connected",
    private readonly cap = 100_000,
  ) {}

  add(data: string, direction: Direction = "rx"): this {
    this.lines.push({ ts: this.nextLineIndex, data, lineIndex: this.nextLineIndex++, direction });
    if (this.lines.length > this.cap) this.lines.splice(0, this.lines.length - this.cap);
    return this;
  }

  clear(): void {
    this.lines = [];
    this.nextLineIndex = 0;
  }
}

function newest(data: PlotData, count: number): PlotData {
  const from = Math.max(0, data.ticks.length - count);
  return {
    channels: data.channels.map((c) => ({ label: c.label, values: c.values.slice(from) })),
    ticks: data.ticks.slice(from),
    lineIndices: data.lineIndices.slice(from),
  };
}

describe("buildPlotData", () => {
  it("gives an empty series without a session", () => {
    expect(buildPlotData(createPlotBuilder(config), null, config)).toEqual({ channels: [], ticks: [], lineIndices: [] });
  });

  it("plots received lines only, holding each channel's last value and null before its first", () => {
    const buffer = new Buffer();
    buffer.add(">a:1").add(">a:9", "tx").add("noise").add(">b:2").add(">a:3 a:4").add("T=7");
    const data = buildPlotData(createPlotBuilder(config), buffer, config);
    expect(data).toEqual({
      channels: [
        { label: "a", values: [1, 1, 3, 3] },
        { label: "b", values: [null, 2, 2, 2] },
        { label: "temp", values: [null, null, null, 7] },
      ],
      ticks: [0, 1, 2, 3],
      lineIndices: [0, 3, 4, 5],
    });
  });

  it("skips a gap marker line, whatever its text", () => {
    const buffer = new Buffer();
    buffer.add(">a:1");
    buffer.lines.push({ ts: 1, data: ">a:12", lineIndex: buffer.nextLineIndex++, direction: "rx", droppedBytes: 12 });
    buffer.add(">a:3");
    expect(buildPlotData(createPlotBuilder(config), buffer, config).channels).toEqual([{ label: "a", values: [1, 3] }]);
  });

  it("shares one channel between a rule and a pair of the same name, the rule's value first", () => {
    const buffer = new Buffer().add(">temp:1 T=20");
    expect(buildPlotData(createPlotBuilder(config), buffer, config).channels).toEqual([{ label: "temp", values: [20] }]);
  });

  it("tells apart labels of the same length at the same place on successive lines", () => {
    const buffer = new Buffer().add(">ab:1,cd:2").add(">cd:3,ab:4").add(">ab:5,ab:6");
    expect(buildPlotData(createPlotBuilder(config), buffer, config).channels).toEqual([
      { label: "ab", values: [1, 4, 5] },
      { label: "cd", values: [2, 3, 3] },
    ]);
  });

  it("treats labels that name object members as ordinary channels", () => {
    const buffer = new Buffer().add(">__proto__:1 constructor:2 toString:3");
    const data = buildPlotData(createPlotBuilder(config), buffer, config);
    expect(data.channels.map((c) => c.label)).toEqual(["__proto__", "constructor", "toString"]);
  });

  it("thins a long recording to evenly spaced samples, first and last kept", () => {
    const buffer = new Buffer("historical");
    for (let i = 0; i < 25_000; i++) buffer.add(`>v:${i}`);
    const data = buildPlotData(createPlotBuilder(config), buffer, config);
    expect(data.totalSamples).toBe(25_000);
    expect(data.ticks).toHaveLength(PLOT_SAMPLE_CAP);
    expect(data.lineIndices).toHaveLength(PLOT_SAMPLE_CAP);
    expect(data.ticks.slice(0, 4)).toEqual([0, 3, 5, 8]);
    expect(data.ticks[PLOT_SAMPLE_CAP - 1]).toBe(24_999);
    expect(data.channels[0].values.slice(0, 4)).toEqual([0, 3, 5, 8]);
  });

  it("keeps a recording of exactly the cap whole", () => {
    const buffer = new Buffer("historical");
    for (let i = 0; i < PLOT_SAMPLE_CAP; i++) buffer.add(`>v:${i}`);
    const data = buildPlotData(createPlotBuilder(config), buffer, config);
    expect(data.totalSamples).toBeUndefined();
    expect(data.ticks[PLOT_SAMPLE_CAP - 1]).toBe(PLOT_SAMPLE_CAP - 1);
  });

  it("reads only the last lines of a live buffer", () => {
    const buffer = new Buffer();
    for (let i = 0; i < 12_000; i++) buffer.add(`>v:${i}`);
    const data = buildPlotData(createPlotBuilder(config), buffer, config);
    expect(data.ticks).toHaveLength(PLOT_SAMPLE_CAP);
    expect(data.lineIndices[0]).toBe(2_000);
    expect(data.ticks[0]).toBe(0);
  });
});

describe("appendPlotSamples", () => {
  it("reports nothing without a session or without new accepted lines", () => {
    const buffer = new Buffer().add(">a:1");
    const builder = createPlotBuilder(config);
    buildPlotData(builder, buffer, config);
    expect(appendPlotSamples(builder, null)).toBeNull();
    expect(appendPlotSamples(builder, buffer)).toBeNull();
    buffer.add("noise").add(">a:2", "tx");
    expect(appendPlotSamples(builder, buffer)).toBeNull();
    buffer.add(">a:3");
    expect(appendPlotSamples(builder, buffer)?.channels[0].values).toEqual([1, 3]);
  });

  it("keeps the newest samples of a live session with the ticks running on", () => {
    const buffer = new Buffer();
    const builder = createPlotBuilder(config);
    buildPlotData(builder, buffer, config);
    let data: PlotData | null = null;
    for (let i = 0; i < 12_345; i++) {
      buffer.add(`>v:${i}`);
      if (i % 100 === 99 || i === 12_344) data = appendPlotSamples(builder, buffer) ?? data;
    }
    expect(data?.ticks).toHaveLength(PLOT_SAMPLE_CAP);
    expect(data?.ticks[0]).toBe(2_345);
    expect(data?.ticks[PLOT_SAMPLE_CAP - 1]).toBe(12_344);
    expect(data?.channels[0].values[0]).toBe(2_345);
  });

  it("gains one sample per accepted line while a full buffer drops its oldest lines", () => {
    const buffer = new Buffer("connected", 50);
    for (let i = 0; i < 50; i++) buffer.add(`>v:${i}`);
    const builder = createPlotBuilder(config);
    buildPlotData(builder, buffer, config);
    for (let i = 50; i < 60; i++) {
      buffer.add(`>v:${i}`);
      expect(appendPlotSamples(builder, buffer)?.ticks.at(-1)).toBe(i);
    }
  });

  it("empties the series on a clear and starts again at sample 0", () => {
    const buffer = new Buffer().add(">a:1").add(">a:2");
    const builder = createPlotBuilder(config);
    buildPlotData(builder, buffer, config);
    buffer.clear();
    expect(appendPlotSamples(builder, buffer)).toEqual({ channels: [], ticks: [], lineIndices: [] });
    buffer.add(">b:5");
    expect(appendPlotSamples(builder, buffer)).toEqual({
      channels: [{ label: "b", values: [5] }],
      ticks: [0],
      lineIndices: [0],
    });
  });

  it("sees a clear even when the new buffer has grown past the old read position", () => {
    const buffer = new Buffer().add(">a:1").add(">a:2");
    const builder = createPlotBuilder(config);
    buildPlotData(builder, buffer, config);
    buffer.clear();
    buffer.add(">b:1").add(">b:2").add(">b:3");
    expect(appendPlotSamples(builder, buffer)).toEqual({
      channels: [{ label: "b", values: [1, 2, 3] }],
      ticks: [0, 1, 2],
      lineIndices: [0, 1, 2],
    });
  });

  it("never changes a series it has published", () => {
    const buffer = new Buffer().add(">a:1");
    const builder = createPlotBuilder(config);
    const first = buildPlotData(builder, buffer, config);
    buffer.add(">a:2 b:1");
    appendPlotSamples(builder, buffer);
    expect(first).toEqual({ channels: [{ label: "a", values: [1] }], ticks: [0], lineIndices: [0] });
  });
});

describe("appending against a full pass", () => {
  // A small deterministic generator, so a failing run can be repeated.
  function random(seed: number): () => number {
    let state = seed;
    return () => {
      state = (state * 1_103_515_245 + 12_345) % 2_147_483_648;
      return state / 2_147_483_648;
    };
  }

  const shapes = [
    (n: number) => `>a:${n}`,
    (n: number) => `>b:${n} a:${-n}`,
    (n: number) => `T=${n}`,
    (n: number) => `>__proto__:${n}`,
    (n: number) => `>constructor:${n},junk`,
    () => "plain text",
    () => "",
    (n: number) => `\x1b[32m>c:${n / 4}\x1b[0m`,
  ];

  it.each([
    [1, 0.04],
    [2, 0.04],
    [3, 0.01],
    [4, 0],
  ])("matches reading every line again (seed %i, clear chance %f)", (seed, clearChance) => {
    const next = random(seed);
    const buffer = new Buffer();
    const builder = createPlotBuilder(config);
    let shown = buildPlotData(builder, buffer, config);
    let sinceClear: SessionLine[] = [];
    for (let step = 0; step < 250; step++) {
      const roll = next();
      let count = Math.floor(next() * (roll > 0.95 ? 3_000 : 40));
      if (roll < clearChance) {
        // A clear, sometimes followed by more lines than the old buffer held before the pane looks.
        count = Math.floor(next() * 2 * Math.min(buffer.lines.length, 2_000));
        buffer.clear();
        sinceClear = [];
      }
      {
        for (let i = 0; i < count; i++) {
          const shape = shapes[Math.floor(next() * shapes.length)];
          buffer.add(shape(Math.floor(next() * 1000)), next() < 0.1 ? "tx" : "rx");
          sinceClear.push(buffer.lines[buffer.lines.length - 1]);
        }
      }
      // The pane may miss store updates; appending must catch up on all of them.
      if (next() < 0.6) shown = appendPlotSamples(builder, buffer) ?? shown;
      if (next() < 0.15) {
        shown = appendPlotSamples(builder, buffer) ?? shown;
        expect(shown).toEqual(newest(collectPlotSamples(sinceClear, config), PLOT_SAMPLE_CAP));
      }
    }
  }, 30_000);
});
