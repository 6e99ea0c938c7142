// Runs the byte view benchmarks of byteViews.html in headless Chromium and prints their figures
// beside the goals. Goals are reported, never asserted.
//
// Per tick: one 33 ms tick's main-thread work (store update, the view's render and commit, layout)
// with the session at its 10,000-chunk cap and autoscroll on, fed 200 KB/s of Modbus-like polls
// (an 8-byte request and a 57-byte response, each its own chunk). The baseline is the same feed
// into a host that draws no view. Several runs per view; median and range of the runs' medians.
//
//   cd ui && npx vitest run --config vitest.bench.config.ts ../bench/ui/byteViews.run.ts

import { loadavg } from "node:os";
import type { Page } from "playwright-core";
import { openBenchPage, UNTHROTTLED_FRAMES } from "./benchPage";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const RUNS = Number(process.env.VELLOX_BENCH_RUNS ?? 3);
const TICKS = Number(process.env.VELLOX_BENCH_TICKS ?? 90);
const GOALS_MS: Record<string, number | null> = { none: null, hex: 8, modbus: 15, packets: 15 };

let page: Page;
let closePage: () => Promise<void> = async () => undefined;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values: number[]) => ({ median: median(values), min: Math.min(...values), max: Math.max(...values) });

beforeAll(async () => {
  ({ page, close: closePage } = await openBenchPage({ html: "byteViews.html", ready: "byteViewsBench", args: UNTHROTTLED_FRAMES }));
});

afterAll(async () => {
  await closePage();
});

describe("byte view benchmarks", () => {
  it("keeps each view's tick short at the 10,000-chunk cap, fed 200 KB/s (goals: hex 8 ms, Modbus and packets 15 ms)", async () => {
    const views = ["none", "hex", "modbus", "packets"] as const;
    const runs: Record<string, Array<{ p50Ms: number; p95Ms: number; maxMs: number; chunksInStore: number; rowsInDom: number }>> = {};
    // Round robin, so a burst of load elsewhere on the machine spreads over every view.
    for (let r = 0; r < RUNS; r++) {
      for (const view of views) {
        const result = await page.evaluate((options) => window.byteViewsBench.runTicks(options), { view, ticks: TICKS, bytesPerSecond: 200_000 });
        (runs[view] ??= []).push(result);
      }
    }
    const figures = Object.fromEntries(
      views.map((view) => [
        view === "none" ? "baseline (store feed, no view)" : view,
        {
          tickP50Ms: spread(runs[view].map((r) => r.p50Ms)),
          tickP95Ms: spread(runs[view].map((r) => r.p95Ms)),
          tickMaxMs: Math.max(...runs[view].map((r) => r.maxMs)),
          goalMs: GOALS_MS[view],
          rowsInDom: runs[view][0].rowsInDom,
        },
      ]),
    );
    console.log(`\n[bench] byte views per tick, ${RUNS} runs of ${TICKS} ticks, load average ${loadavg()[0].toFixed(1)}\n${JSON.stringify(figures, null, 2)}`);
    for (const view of views) expect(runs[view][0].chunksInStore).toBe(10_000);
  });

  it("reports the decoding throughput of each pure decoder", async () => {
    const figures = await page.evaluate(() => window.byteViewsBench.decoderThroughput());
    console.log(`\n[bench] decoder throughput (MB/s), load average ${loadavg()[0].toFixed(1)}\n${JSON.stringify(figures, null, 2)}`);
    expect(Object.keys(figures.results).length).toBeGreaterThan(0);
  });
});
