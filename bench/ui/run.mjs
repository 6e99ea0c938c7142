// Browser benchmark of the session store's 33 ms fold at 4 sessions.
// Usage (from the repository root): node bench/ui/run.mjs
// Builds bench/ui/foldBench.ts with the UI's own toolchain, runs it in headless Chromium and prints,
// per load, the folded payloads and bytes per second of fold time and the longest fold.
import os from "node:os";
import { bundleForBrowser, launchBenchBrowser } from "./browserBundle.mjs";

const { code } = await bundleForBrowser("foldBench.ts", "FoldBench");
const browser = await launchBenchBrowser(process.env.BENCH_GC ? ["--js-flags=--trace-gc"] : []);
try {
  const page = await browser.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.setContent("<!doctype html><html><body></body></html>");
  await page.addScriptTag({ content: code });
  // Chunks of 4,096 bytes are the most a port's reader hands over at once; smaller ones mean more payloads.
  const loads = [
    { rate: 1_000_000, chunk: 256 },
    { rate: 4_000_000, chunk: 1024 },
    { rate: 4_000_000, chunk: 4096 },
    { rate: 8_000_000, chunk: 4096 },
  ];
  const ticks = Number(process.env.BENCH_TICKS ?? 300);
  // Warm-up so that the first measured run does not pay for compilation.
  await page.evaluate(() => window.FoldBench.runFold(4, 4_000_000, 1024, 30));
  const goal = { bytesPerSecond: 4_000_000, maxFoldMs: 16 };
  let goalMet = true;
  const results = [];
  console.log("sessions  load MB/s  chunk B  payloads/s(fold)  MB/s(fold)  max fold ms  p99 ms  lines kept");
  for (const { rate, chunk } of loads) {
    const r = await page.evaluate(
      ([rate, chunk, ticks]) => window.FoldBench.runFold(4, rate, chunk, ticks),
      [rate, chunk, ticks],
    );
    const seconds = r.totalFoldMs / 1000;
    const payloadsPerSecond = r.foldedPayloads / seconds;
    const mbPerSecond = r.foldedBytes / seconds / 1e6;
    console.log(
      [
        String(r.sessions).padStart(8),
        (rate / 1e6).toFixed(1).padStart(10),
        String(chunk).padStart(8),
        payloadsPerSecond.toFixed(0).padStart(17),
        mbPerSecond.toFixed(1).padStart(11),
        r.maxFoldMs.toFixed(2).padStart(12),
        r.p99FoldMs.toFixed(2).padStart(7),
        String(r.linesKept).padStart(11),
      ].join(" "),
    );
    if (rate === goal.bytesPerSecond && r.maxFoldMs > goal.maxFoldMs) goalMet = false;
    results.push({ ...r, payloadsPerSecond, mbPerSecond });
  }
  if (process.env.BENCH_JSON) console.log(JSON.stringify(results));
  console.log(`machine load average (1 min) ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores: a busy machine shows up in the longest fold first`);
  console.log(`goal (${goal.bytesPerSecond / 1e6} MB/s of line data, no fold over ${goal.maxFoldMs} ms): ${goalMet ? "met" : "NOT met"}`);
} finally {
  await browser.close();
}
