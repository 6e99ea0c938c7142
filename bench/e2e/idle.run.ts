// The idle window through the browser bridge: the real program (`vellox --serve`) and a headless
// Chromium of our own, ports opened from the toolbar, then nothing (see idleBench.ts for what is
// measured). Playwright opens the ports and lets go of the page before anything is measured. The
// processes: the program, and Chromium's by their type: the renderer that runs the page (with the spare
// one Chromium keeps ready, idle), the GPU process (which composites the page's frames, on the processor
// here), the renderer of the browser's own UI (not the page's), the browser, its utilities.
//
// A second part records what the idle page does with four sessions open, from one trace over
// IDLE_TRACE_SECONDS (30; 0 leaves it out), after the same settling: animations running, timers fired, frames drawn, style and layout passes and
// calls to the program per minute. IDLE_TRACE_DIR=<folder> keeps the trace (idle.trace.json, for the
// DevTools Performance panel).
//
//   cd ui && npm run bench:idle

import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, it } from "vitest";
import { openPtyPair, type PtyPair } from "../../tests/e2e/support/pty";
import { commandLine, descendants } from "../../tests/e2e/support/processStats";
import { openPortFromToolbar } from "../../tests/e2e/support/toolbar";
import { startVellox } from "../../tests/e2e/support/vellox";
import { launchDetachable, type BarePage } from "./bareBrowser";
import { describeIdle, SETTLE_SECONDS, sleep, type IdleSetup, type MeasuredProcess } from "./idleBench";

const TRACE_SECONDS = Number(process.env.IDLE_TRACE_SECONDS ?? 30);
const TRACE_DIR = process.env.IDLE_TRACE_DIR;
const TRACE_CATEGORIES = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "disabled-by-default-devtools.timeline.frame",
  "blink",
  "v8.execute",
];

function chromiumLabel(pid: number): string {
  const line = commandLine(pid);
  const type = /--type=([a-z-]+)/.exec(line)?.[1];
  if (type === undefined) return "Chromium browser";
  if (type === "gpu-process") return "Chromium GPU process (compositing)";
  // The new headless mode keeps the browser's own address-bar popup loaded, in a renderer of its own.
  if (type === "renderer" && line.includes("--top-chrome-webui")) return "Chromium renderer of the browser's own UI";
  if (type === "renderer") return "Chromium renderer";
  return `Chromium ${type}`;
}

async function openIdle(ports: PtyPair[]): Promise<IdleSetup & { page: BarePage }> {
  const vellox = await startVellox({ extraPorts: ports.map((p) => p.device) });
  const browser = await launchDetachable(vellox.url);
  for (const pty of ports) await openPortFromToolbar(browser.page, pty.device);
  if (ports.length > 0) await browser.page.locator('[role="tab"]').nth(ports.length - 1).waitFor();
  await browser.page.locator('select[aria-label="Port"]').waitFor();
  const page = await browser.detach();
  return {
    page,
    processes: (): MeasuredProcess[] => [
      { label: "program", pid: vellox.process.pid ?? 0 },
      { label: "Chromium browser", pid: browser.pid },
      ...descendants(browser.pid).map((p) => ({ label: chromiumLabel(p.pid), pid: p.pid })),
    ],
    close: async () => {
      await browser.close();
      await vellox.stop();
    },
  };
}

describeIdle(
  "idle window, browser bridge",
  [
    { sessions: 4, hidden: false },
    { sessions: 1, hidden: false },
    { sessions: 0, hidden: false },
  ],
  openIdle,
);

interface TraceEvent {
  name: string;
  cat: string;
  ph: string;
  args?: { data?: { url?: string; timeout?: number; singleShot?: boolean } };
}

type Metrics = Map<string, number>;

async function metrics(page: BarePage): Promise<Metrics> {
  const { metrics: list } = await page.send<{ metrics: { name: string; value: number }[] }>("Performance.getMetrics");
  return new Map(list.map((m) => [m.name, m.value]));
}

/** What the page did over one trace, per minute. */
function describeActivity(events: TraceEvent[], before: Metrics, after: Metrics, animations: string[], seconds: number): string[] {
  const perMinute = (n: number) => ((n * 60) / seconds).toFixed(0);
  const count = (name: string) => events.filter((e) => e.name === name && e.ph !== "E").length;
  const grew = (name: string) => (after.get(name) ?? 0) - (before.get(name) ?? 0);
  const timers = new Map<string, number>();
  for (const e of events.filter((e) => e.name === "TimerInstall")) {
    const key = `${e.args?.data?.timeout ?? "?"} ms${e.args?.data?.singleShot === false ? " repeating" : ""}`;
    timers.set(key, (timers.get(key) ?? 0) + 1);
  }
  const ipc = events
    .map((e) => (e.name === "ResourceSendRequest" ? /\/ipc\/([^?]+)/.exec(e.args?.data?.url ?? "")?.[1] : undefined))
    .filter((name) => name !== undefined);
  return [
    `what the idle page did with 4 sessions, over one ${seconds} s trace:`,
    `  animations running: ${animations.length}${animations.length > 0 ? ` (${animations.join(", ")})` : ""}`,
    `  timers fired ${perMinute(count("TimerFire"))}/min; timers set ${[...timers].map(([k, n]) => `${k} ×${perMinute(n)}/min`).join(", ") || "none"}`,
    `  animation-frame callbacks ${perMinute(count("FireAnimationFrame"))}/min`,
    `  frames: begun ${(count("BeginFrame") / seconds).toFixed(1)}/s, drawn ${(count("DrawFrame") / seconds).toFixed(1)}/s`,
    `  style recalculations ${perMinute(grew("RecalcStyleCount"))}/min, layouts ${perMinute(grew("LayoutCount"))}/min, paints ${perMinute(count("Paint"))}/min`,
    `  main-thread task time ${((grew("TaskDuration") / seconds) * 100).toFixed(2)}% (with the trace running), script ${((grew("ScriptDuration") / seconds) * 100).toFixed(2)}%`,
    `  calls to the program (/ipc) ${perMinute(ipc.length)}/min${ipc.length > 0 ? ` (${[...new Set(ipc)].join(", ")})` : ""}`,
  ];
}

describe("idle page, browser bridge", () => {
  it("records what the page does with four idle sessions", async () => {
    if (TRACE_SECONDS <= 0) return;
    const ports = await Promise.all([0, 1, 2, 3].map(() => openPtyPair()));
    const setup = await openIdle(ports);
    try {
      const { page } = setup;
      await sleep(SETTLE_SECONDS * 1000);
      await page.send("Performance.enable");
      const events: TraceEvent[] = [];
      page.on("Tracing.dataCollected", ({ value }: { value: TraceEvent[] }) => events.push(...value));
      const before = await metrics(page);
      await page.send("Tracing.start", { traceConfig: { includedCategories: TRACE_CATEGORIES } });
      await sleep(TRACE_SECONDS * 1000);
      const complete = new Promise<void>((done) => page.once("Tracing.tracingComplete", () => done()));
      await page.send("Tracing.end");
      await complete;
      const after = await metrics(page);
      const animations = await page.evaluate(() =>
        document
          .getAnimations()
          .filter((a) => a.playState === "running")
          .map((a) => (a instanceof CSSAnimation ? a.animationName : "script")),
      );
      if (TRACE_DIR) {
        mkdirSync(TRACE_DIR, { recursive: true });
        writeFileSync(path.join(TRACE_DIR, "idle.trace.json"), JSON.stringify({ traceEvents: events }));
      }
      console.log(describeActivity(events, before, after, animations, TRACE_SECONDS).join("\n"));
    } finally {
      await setup.close();
      await Promise.all(ports.map((p) => p.close()));
    }
  }, 300_000);
});
