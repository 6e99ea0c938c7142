// Runs the console benchmarks of console.html in headless Chromium and prints
// their figures beside the goals. Goals are reported, never asserted.
//
// Feed figures: `updateP95Ms` is one fold's main-thread work (store update,
// render, commit, layout), the part a frame must fit; `frameP95Ms` is the
// interval between animation frames, shown beside `idleFrameP95Ms`, the same
// page's intervals with no data, since headless Chromium still paces frames.
// `heap` is sampled after a forced collection and levels off once the
// session's line and chunk caps are reached.
//
//   cd ui && npm run bench:ui            (VELLOX_BENCH_SECONDS=30 by default)

import type { Page } from "playwright-core";
import { openBenchPage, UNTHROTTLED_FRAMES } from "./benchPage";
import { report } from "./staticServer";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const FEED_SECONDS = Number(process.env.VELLOX_BENCH_SECONDS ?? 30);

let page: Page;
let closePage: () => Promise<void> = async () => undefined;

beforeAll(async () => {
  ({ page, close: closePage } = await openBenchPage({ html: "console.html", ready: "velloxBench", args: [...UNTHROTTLED_FRAMES, "--enable-precise-memory-info", "--js-flags=--expose-gc"] }));
});

afterAll(async () => {
  await closePage();
});

describe("console benchmarks", () => {
  it("filters 100,000 lines (goal: 40 ms or less)", async () => {
    const figures = await page.evaluate(() => window.velloxBench.filter());
    report("filter 100,000 lines", { ...figures, goalMs: 40 });
    expect(figures.passingFirstPattern).toBeGreaterThan(0);
  });

  it.each([
    ["no filter", ""],
    ["with a filter and a highlight rule", "err"],
  ])(`keeps up with 1 MB/s for ${FEED_SECONDS} s, %s (goal: p95 frame under 16 ms, bounded memory)`, async (_name, filter) => {
    const figures = await page.evaluate(
      (options) => window.velloxBench.feed(options),
      { seconds: FEED_SECONDS, bytesPerSecond: 1_000_000, filter },
    );
    report(`feed 1 MB/s, filter "${filter}"`, { ...figures, goalUpdateP95Ms: 16 });
    expect(figures.linesInStore).toBeGreaterThan(0);
    expect(figures.linesInStore).toBeLessThanOrEqual(100_000);
  });
});
