// Browser benchmark of macro triggers: 20 armed triggers against a device printing 5,000 lines/s.
// Usage (from the repository root): node bench/ui/triggers.run.mjs
// Prints, per run, the engine's work per 33 ms tick with 20 armed triggers beside the same feed with
// none armed, and whether every expected trigger fired.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";
import os from "node:os";

const here = path.dirname(fileURLToPath(import.meta.url));
const uiDir = path.resolve(here, "../../ui");
const require = createRequire(path.join(uiDir, "package.json"));
const { build } = await import(require.resolve("vite"));
const { chromium } = require("playwright-core");

const output = await build({
  configFile: false,
  root: uiDir,
  logLevel: "warn",
  define: { "process.env.NODE_ENV": JSON.stringify("production") },
  build: {
    write: false,
    minify: true,
    lib: { entry: path.join(here, "triggerBench.ts"), formats: ["iife"], name: "TriggerBench", fileName: "triggers" },
  },
});
const chunks = (Array.isArray(output) ? output : [output]).flatMap((o) => o.output);
const code = chunks.find((c) => c.type === "chunk")?.code;
if (!code) throw new Error("bench bundle missing");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update"],
});
try {
  const page = await browser.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.setContent("<!doctype html><html><body></body></html>");
  await page.addScriptTag({ content: code });
  const linesPerSecond = 5000;
  const linesPerChunk = Number(process.env.BENCH_LINES_PER_CHUNK ?? 8);
  const ticks = Number(process.env.BENCH_TICKS ?? 300);
  const runs = Number(process.env.BENCH_RUNS ?? 5);
  const goalMs = 2;
  await page.evaluate(([l, c]) => window.TriggerBench.runTriggers(20, l, c, 30), [linesPerSecond, linesPerChunk]);
  const armed = [];
  const idle = [];
  let missed = 0;
  console.log(`${linesPerSecond} lines/s in chunks of ${linesPerChunk} lines, ${ticks} ticks of 33 ms per run`);
  console.log("run  armed  median tick ms  p99 ms  max ms  fired/expected");
  for (let run = 1; run <= runs; run++) {
    for (const count of [0, 20]) {
      const r = await page.evaluate(
        ([count, l, c, t]) => window.TriggerBench.runTriggers(count, l, c, t),
        [count, linesPerSecond, linesPerChunk, ticks],
      );
      (count === 0 ? idle : armed).push(r);
      if (r.fired !== r.expected) missed += Math.abs(r.expected - r.fired);
      console.log(
        [
          String(run).padStart(3),
          String(count).padStart(6),
          r.medianTickMs.toFixed(3).padStart(15),
          r.p99TickMs.toFixed(3).padStart(7),
          r.maxTickMs.toFixed(3).padStart(7),
          `${r.fired}/${r.expected}`.padStart(15),
        ].join(" "),
      );
    }
  }
  const medians = (rs) => rs.map((r) => r.medianTickMs);
  const range = (vs) => `${Math.min(...vs).toFixed(3)}–${Math.max(...vs).toFixed(3)}`;
  const extra = armed.map((r, i) => r.medianTickMs - idle[i].medianTickMs);
  console.log(`baseline (none armed): median of medians ${median(medians(idle)).toFixed(3)} ms, range ${range(medians(idle))}`);
  console.log(`20 armed: median of medians ${median(medians(armed)).toFixed(3)} ms, range ${range(medians(armed))}; p99 range ${range(armed.map((r) => r.p99TickMs))}`);
  console.log(`extra work per tick: median ${median(extra).toFixed(3)} ms, range ${range(extra)}`);
  console.log(`machine load average (1 min) ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`);
  console.log(`goal (extra ≤ ${goalMs} ms per tick, no missed trigger): ${median(extra) <= goalMs && missed === 0 ? "met" : "NOT met"}`);
} finally {
  await browser.close();
}
