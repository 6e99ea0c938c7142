// The data road through the browser bridge: the real program (`vellox --serve`), four pseudo-terminal
// ports opened from the toolbar in headless Chromium (see roadBench.ts for what is measured).
//
// playwright-core opens the ports and then lets go of the page; the figures are taken through a bare
// DevTools pipe (bareBrowser.ts), so the page does not pay for copying every event frame to a harness,
// which a page without DevTools attached never does. The page's CPU is its main-thread task time.
//
//   cd ui && npm run bench:road
//
// ROAD_PROFILE=<folder> writes a CPU profile of the page per phase (<phase>.cpuprofile, for the
// DevTools Performance panel); ROAD_TRACE=<folder> writes a timeline trace instead (<phase>.trace.json:
// scripts, style, layout and paint). The idle page and the bare-list floor are recorded too ("idle",
// "floor"), so a phase can be set beside the least a page does for the same lines.

import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { openPtyPair } from "../../tests/e2e/support/pty";
import { openPortFromToolbar } from "../../tests/e2e/support/toolbar";
import { startVellox } from "../../tests/e2e/support/vellox";
import { launchDetachable, type BarePage } from "./bareBrowser";
import { describeRoad, type RoadPage } from "./roadBench";

const PROFILE_DIR = process.env.ROAD_PROFILE;
const TRACE_DIR = process.env.ROAD_TRACE;
const TRACE_CATEGORIES = ["devtools.timeline", "disabled-by-default-devtools.timeline", "blink", "v8.execute"];

function phaseFile(dir: string, name: string, suffix: string): string {
  mkdirSync(dir, { recursive: true });
  return path.join(dir, name.replace(/[^A-Za-z0-9]+/g, "-").replace(/^-|-$/g, "") + suffix);
}

/** Main-thread task time, and the profile or trace the environment asks for. */
function chromiumRoadPage(page: BarePage): RoadPage {
  let traceEvents: unknown[] = [];
  page.on("Tracing.dataCollected", ({ value }: { value: unknown[] }) => traceEvents.push(...value));
  const metric = async (name: string) => {
    const { metrics } = await page.send<{ metrics: { name: string; value: number }[] }>("Performance.getMetrics");
    return metrics.find((m) => m.name === name)?.value;
  };
  return {
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    cpuSeconds: async () => (await metric("TaskDuration")) ?? 0,
    threadSeconds: async () => (await metric("ThreadTime")) ?? NaN,
    startRecording: async () => {
      if (TRACE_DIR) {
        traceEvents = [];
        await page.send("Tracing.start", { traceConfig: { includedCategories: TRACE_CATEGORIES } });
      }
      if (!PROFILE_DIR) return;
      await page.send("Profiler.enable");
      await page.send("Profiler.setSamplingInterval", { interval: 200 });
      await page.send("Profiler.start");
    },
    stopRecording: async (name) => {
      if (TRACE_DIR) {
        const complete = new Promise<void>((done) => page.once("Tracing.tracingComplete", () => done()));
        await page.send("Tracing.end");
        await complete;
        writeFileSync(phaseFile(TRACE_DIR, name, ".trace.json"), JSON.stringify({ traceEvents }));
      }
      if (!PROFILE_DIR) return;
      const { profile } = await page.send<{ profile: unknown }>("Profiler.stop");
      writeFileSync(phaseFile(PROFILE_DIR, name, ".cpuprofile"), JSON.stringify(profile));
    },
    heapAfterGc: async () => {
      await page.send("HeapProfiler.collectGarbage");
      const usage = await page.send<{ usedSize: number; backingStorageSize?: number }>("Runtime.getHeapUsage");
      return { heapMb: usage.usedSize / 2 ** 20, buffersMb: (usage.backingStorageSize ?? NaN) / 2 ** 20 };
    },
  };
}

describeRoad("data road, browser bridge", async () => {
  const ptys = await Promise.all([0, 1, 2, 3].map(() => openPtyPair()));
  const vellox = await startVellox({ extraPorts: ptys.map((p) => p.device) });
  const browser = await launchDetachable(vellox.url);
  for (const pty of ptys) await openPortFromToolbar(browser.page, pty.device);
  await browser.page.locator('[role="tab"]').nth(ptys.length - 1).waitFor();
  await browser.page.locator("input[data-filter-box]").waitFor();
  const page = await browser.detach();
  await page.send("Performance.enable");
  return {
    page: chromiumRoadPage(page),
    programPid: vellox.process.pid ?? 0,
    ptys,
    cpuLabel: "renderer main-thread task time",
    close: async () => {
      await browser.close();
      await vellox.stop();
      await Promise.all(ptys.map((p) => p.close()));
    },
  };
});
