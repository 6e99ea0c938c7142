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

import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import type { Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type Page } from "playwright-core";
import { serve, report } from "./staticServer";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const uiDir = fileURLToPath(new URL("../../ui", import.meta.url));
const FEED_SECONDS = Number(process.env.VELLOX_BENCH_SECONDS ?? 30);

let outDir = "";
let server: Server;
let browser: Browser;
let page: Page;



beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), "vellox-bench-"));
  const built = spawnSync(join(uiDir, "node_modules/.bin/vite"), ["build", "--config", "vite.bench.config.ts"], {
    cwd: uiDir,
    env: { ...process.env, NODE_ENV: "production", VELLOX_BENCH_OUT: outDir },
    encoding: "utf8",
  });
  if (built.status !== 0) throw new Error(`bench page build failed:\n${built.stdout}\n${built.stderr}`);
  server = await serve(outDir);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
      // Frames are not held to the display's rate, so a frame's length is the work it took.
      "--disable-gpu-vsync",
      "--disable-frame-rate-limit",
      "--enable-precise-memory-info",
      "--js-flags=--expose-gc",
    ],
  });
  page = await browser.newPage({ viewport: { width: 1100, height: 720 } });
  page.on("pageerror", (error) => console.error("[bench page]", error));
  const { port } = server.address() as AddressInfo;
  await page.goto(`http://127.0.0.1:${port}/console.html`);
  await page.waitForFunction(() => "velloxBench" in window);
});

afterAll(async () => {
  await browser?.close();
  server?.close();
  if (outDir) rmSync(outDir, { recursive: true, force: true });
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
