// Runs the terminal benchmark of terminal.html in headless Chromium: the TTY view fed at 1 MB/s for
// VELLOX_BENCH_SECONDS (30 by default), several runs (VELLOX_BENCH_RUNS, 3 by default), each beside the
// same page idle and beside the same feed folded into the store with no terminal shown. Prints median
// and range of the frame and long-task figures. Goals are reported, never asserted: p95 frame at most
// 20 ms, no long task over 50 ms.
//
// The page runs without WebGL, so the terminal draws with its default renderer (the slower one, and the
// one whose rows can be read back to see that the output is complete once the feed stops);
// VELLOX_BENCH_GPU=1 lets Chromium offer its (software) WebGL context to the GPU renderer instead.
//
//   cd ui && npx vitest run --config vitest.bench.config.ts ../bench/ui/terminal.run.ts

import { loadavg } from "node:os";
import type { Page } from "playwright-core";
import { openBenchPage, UNTHROTTLED_FRAMES } from "./benchPage";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const FEED_SECONDS = Number(process.env.VELLOX_BENCH_SECONDS ?? 30);
const RUNS = Number(process.env.VELLOX_BENCH_RUNS ?? 3);

let page: Page;
let closePage: () => Promise<void> = async () => undefined;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
const spread = (values: number[]) => ({
  median: Number(median(values).toFixed(2)),
  range: [Number(Math.min(...values).toFixed(2)), Number(Math.max(...values).toFixed(2))],
});

beforeAll(async () => {
  ({ page, close: closePage } = await openBenchPage({ html: "terminal.html", ready: "velloxTerminalBench", args: [...(process.env.VELLOX_BENCH_GPU ? [] : ["--disable-gpu", "--disable-webgl"]), ...UNTHROTTLED_FRAMES] }));
});

afterAll(async () => {
  await closePage();
});

describe("terminal benchmark", () => {
  it(`keeps up with 1 MB/s for ${FEED_SECONDS} s (goal: p95 frame at most 20 ms, no long task over 50 ms)`, async () => {
    const runs = [];
    for (let run = 0; run < RUNS; run++) {
      runs.push(
        await page.evaluate((options) => window.velloxTerminalBench.feed(options), {
          seconds: FEED_SECONDS,
          idleSeconds: 5,
          bytesPerSecond: 1_000_000,
        }),
      );
    }
    const figures = {
      runs: RUNS,
      renderer: runs[0]?.renderer,
      fedMBPerSecond: spread(runs.map((r) => r.fedBytesPerSecond / 1e6)),
      frameP95Ms: spread(runs.map((r) => r.fed.frameP95Ms)),
      idleFrameP95Ms: spread(runs.map((r) => r.idle.frameP95Ms)),
      storeOnlyFrameP95Ms: spread(runs.map((r) => r.storeOnly.frameP95Ms)),
      frameP50Ms: spread(runs.map((r) => r.fed.frameP50Ms)),
      idleFrameP50Ms: spread(runs.map((r) => r.idle.frameP50Ms)),
      longTasks: spread(runs.map((r) => r.fed.longTasks)),
      idleLongTasks: spread(runs.map((r) => r.idle.longTasks)),
      storeOnlyLongTasks: spread(runs.map((r) => r.storeOnly.longTasks)),
      longTaskMaxMs: spread(runs.map((r) => r.fed.longTaskMaxMs)),
      storeOnlyLongTaskMaxMs: spread(runs.map((r) => r.storeOnly.longTaskMaxMs)),
      idleLongTaskMaxMs: spread(runs.map((r) => r.idle.longTaskMaxMs)),
      drainAfterFeedMs: runs.map((r) => r.drainMs),
      loadAverage: Number(loadavg()[0]?.toFixed(1)),
      goal: { frameP95Ms: 20, longTaskMaxMs: 50 },
    };
    const lines = Object.entries(figures).map(([name, value]) => `  ${name}: ${JSON.stringify(value)}`);
    console.log(`\n[bench] terminal fed at 1 MB/s\n${lines.join("\n")}`);
    expect(runs.every((r) => r.fed.frames > 0)).toBe(true);
  });
});
