// Browser benchmark of the plot series, the plot view's live redraw and the
// live variables. Usage (from the repository root): node bench/ui/plot.mjs
// Each figure is the median and range of BENCH_RUNS runs (5 by default), its
// baseline beside it; goals are reported, never asserted.
import os from "node:os";
import { bundleForBrowser, launchBenchBrowser } from "./browserBundle.mjs";

const runs = Number(process.env.BENCH_RUNS ?? 5);
const ticks = Number(process.env.BENCH_TICKS ?? 150);
const { code, css } = await bundleForBrowser("plotBench.ts", "PlotBench");
const browser = await launchBenchBrowser();

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (values) => `${median(values).toFixed(2)} (${Math.min(...values).toFixed(2)}–${Math.max(...values).toFixed(2)})`;
const verdict = (value, goal) => (value <= goal ? "met" : "NOT met");

try {
  const page = await browser.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.setContent("<!doctype html><html><body></body></html>");
  for (const sheet of css) await page.addStyleTag({ content: sheet });
  await page.addScriptTag({ content: code });
  const repeat = async (work) => {
    const results = [];
    for (let r = 0; r < runs; r++) results.push(await page.evaluate(work));
    return results;
  };
  // Warm-up so that the first measured run does not pay for compilation.
  await page.evaluate(() => window.PlotBench.runBuild(10_000, false));

  console.log(`median (range) of ${runs} runs, milliseconds`);
  for (const [label, count, historical, goal] of [
    ["build, live buffer of 10,000 lines", 10_000, false, 30],
    ["build, recording of 250,000 lines", 250_000, true, 400],
  ]) {
    const results = [];
    for (let r = 0; r < runs; r++) {
      results.push(await page.evaluate(([c, h]) => window.PlotBench.runBuild(c, h), [count, historical]));
    }
    const build = results.map((x) => x.buildMs);
    console.log(
      `${label}: ${figure(build)}  baseline (split every line) ${figure(results.map((x) => x.baselineMs))}  ` +
        `${results[0].samples} samples  goal ≤ ${goal}: ${verdict(median(build), goal)}`,
    );
  }

  const feeds = [];
  for (let r = 0; r < runs; r++) feeds.push(await page.evaluate((t) => window.PlotBench.runFeed(8, 1000, t), ticks));
  const tick = feeds.map((x) => x.tickP50Ms);
  const frame = feeds.map((x) => x.frameP95Ms);
  console.log(`per tick at 8 channels × 10,000 samples, 1,000 lines/s, ${ticks} ticks:`);
  console.log(`  append p50 ${figure(feeds.map((x) => x.appendP50Ms))}  p95 ${figure(feeds.map((x) => x.appendP95Ms))}`);
  console.log(`  append + render + chart p50 ${figure(tick)}  p95 ${figure(feeds.map((x) => x.tickP95Ms))}  goal ≤ 4: ${verdict(median(tick), 4)}`);
  console.log(`  frame interval p95 ${figure(frame)}  idle baseline ${figure(feeds.map((x) => x.idleFrameP95Ms))}  goal ≤ 20: ${verdict(median(frame), 20)}`);

  const vars = await repeat(() => window.PlotBench.runVariables(300));
  const track = vars.map((x) => x.trackP50Ms);
  console.log(
    `variables, 3 rules over 100,000 lines, per tick: p50 ${figure(track)}  p95 ${figure(vars.map((x) => x.trackP95Ms))}  ` +
      `baseline (full pass) ${figure(vars.map((x) => x.fullPassMs))}  goal ≤ 2: ${verdict(median(track), 2)}`,
  );
  console.log(`machine load average (1 min) ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`);
} finally {
  await browser.close();
}
