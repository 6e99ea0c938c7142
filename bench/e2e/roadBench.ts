// The data road end to end, for either front-end: 64-byte lines written at a steady rate to
// pseudo-terminal ports that the page has open, and the time from each write to the line's row in the
// page. Figures are printed, never asserted.
//
// Each line carries its write time and sequence number: "W<ms> P<port> S<seq>" padded with dots to 63
// characters plus LF. In the page an observer notes every console row when it is added and stamps it
// when the frame that paints it is drawn. Lines in the store are read from the last row's
// line number once the feed has stopped and the view caught up (or gave up). The page's CPU is taken
// beside the same page with its ports open and no data, in the same run.
//
// ROAD_PHASES=10k,100k runs only those phases (10k, 100k, 1m, 4x1m; the 1 MB/s one-port phase fills
// the buffer in its first run). ROAD_SECONDS (60) is the four-port phase's length, ROAD_PHASE_SECONDS
// (10) the others', ROAD_RUNS (3) the number of runs. ROAD_HOG=4 keeps four busy threads running beside
// the whole benchmark (`npm run bench:road:hog`), so the figures hold on a machine that is not idle.

import { readFileSync } from "node:fs";
import os from "node:os";
import { afterAll, beforeAll, describe, it } from "vitest";
import type { PtyPair } from "../../tests/e2e/support/pty";
import { startCpuHog, type CpuHog } from "./cpuHog";

const LINE_BYTES = 64;
const FOUR_PORT_SECONDS = Number(process.env.ROAD_SECONDS ?? 60);
const PHASE_SECONDS = Number(process.env.ROAD_PHASE_SECONDS ?? 10);
const RUNS = Number(process.env.ROAD_RUNS ?? 3);
const SETTLE_MS = 20_000;
const HOG_THREADS = Number(process.env.ROAD_HOG ?? 0);
const PHASES = process.env.ROAD_PHASES?.split(",").map((p) => p.trim()) ?? ["10k", "100k", "1m", "4x1m"];

const LOAD_BEFORE = os.loadavg()[0];
const now = () => performance.timeOrigin + performance.now();
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** The page as a front-end shows it, with its ports already open. */
export interface RoadPage {
  /** Runs `fn(arg)` in the page and gives back its value. */
  evaluate<A, T>(fn: (arg: A) => T, arg?: A): Promise<T>;
  /** CPU seconds the page has used so far. */
  cpuSeconds(): Promise<number>;
  /**
   * The page's main thread's own CPU seconds so far, where the front-end can tell them apart from the
   * time its tasks took: beside busy threads a task's time also counts the moments the thread waited
   * for a core.
   */
  threadSeconds?(): Promise<number>;
  /** Optional recording of one phase (a profile or trace), named after it. */
  startRecording?(): Promise<void>;
  stopRecording?(name: string): Promise<void>;
  /** The script heap after a forced garbage collection, and the array buffers' stores beside it, in MB. */
  heapAfterGc?(): Promise<{ heapMb: number; buffersMb: number }>;
}

export interface RoadSetup {
  page: RoadPage;
  /** The program, for its memory. */
  programPid: number;
  /** Four ports, open in the page in this order, each in its own tab. */
  ptys: PtyPair[];
  /** What the page's CPU figure is, e.g. "renderer main-thread task time". */
  cpuLabel: string;
  close(): Promise<void>;
}

let setup: RoadSetup;
let hog: CpuHog | undefined;
let page: RoadPage;
let ptys: PtyPair[] = [];

/** Resident memory in MB; `RssAnon` leaves out the pages of mapped files such as shared libraries. */
function rssMb(pid: number, field: "VmRSS" | "RssAnon" = "VmRSS"): number {
  const match = new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return match ? Number(match[1]) / 1024 : NaN;
}

function line(port: number, seq: number): string {
  const head = `W${now().toFixed(1)} P${port} S${seq} `;
  return head.padEnd(LINE_BYTES - 1, ".") + "\n";
}

interface Feed {
  written: number[];
  stoppedAt: number;
  maxBacklogBytes: number;
  peakRssMb: number;
  peakAnonMb: number;
}

/** Writes `rate` bytes per second of lines to each port for `seconds`, in small steady steps. */
async function feed(ports: number[], rate: number, seconds: number, seqStart: number[]): Promise<Feed> {
  const written = ports.map(() => 0);
  const pending = ports.map(() => 0);
  let maxBacklogBytes = 0;
  let peakRssMb = rssMb(setup.programPid);
  let peakAnonMb = rssMb(setup.programPid, "RssAnon");
  const start = now();
  const linesPerMs = rate / LINE_BYTES / 1000;
  while (now() - start < seconds * 1000) {
    const due = Math.floor((now() - start) * linesPerMs);
    ports.forEach((port, i) => {
      let text = "";
      for (; written[i] < due; written[i]++) text += line(port, seqStart[i] + written[i]);
      if (text === "") return;
      pending[i] += text.length;
      maxBacklogBytes = Math.max(maxBacklogBytes, pending[i]);
      void ptys[port].write(text).then(() => (pending[i] -= text.length));
    });
    peakRssMb = Math.max(peakRssMb, rssMb(setup.programPid));
    peakAnonMb = Math.max(peakAnonMb, rssMb(setup.programPid, "RssAnon"));
    await new Promise((done) => setTimeout(done, 5));
  }
  return { written, stoppedAt: now(), maxBacklogBytes, peakRssMb, peakAnonMb };
}

/** Installs the row observer: latencies of rows seen, and the last sequence number per port. */
async function observeRows(): Promise<void> {
  await page.evaluate(() => {
    const state = { latencies: [] as number[], last: {} as Record<string, { seq: number; at: number }>, markers: 0 };
    let waiting: { written: number; port: string; seq: number }[] = [];
    (window as unknown as { __road: typeof state }).__road = state;
    const stamp = () => {
      const at = performance.timeOrigin + performance.now();
      for (const row of waiting) {
        state.latencies.push(at - row.written);
        const last = state.last[row.port];
        if (!last || row.seq > last.seq) state.last[row.port] = { seq: row.seq, at };
      }
      waiting = [];
    };
    // A row is stamped by a task that runs once the frame that paints it is drawn: a row added by a
    // task is painted in the next frame, a row added inside a frame's animation callbacks in that same
    // frame (a task posted then waits for it to be drawn).
    const requestFrame = window.requestAnimationFrame.bind(window);
    let inFrameCallbacks = false;
    const frameEnd = new MessageChannel();
    frameEnd.port1.onmessage = () => (inFrameCallbacks = false);
    // One message marks the end of a frame's callbacks, however many of them the page asked for.
    window.requestAnimationFrame = (callback) =>
      requestFrame((time) => {
        if (!inFrameCallbacks) frameEnd.port2.postMessage(null);
        inFrameCallbacks = true;
        callback(time);
      });
    const afterPaint = new MessageChannel();
    afterPaint.port1.onmessage = stamp;
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (!(node instanceof HTMLElement)) continue;
          const rows = node.matches(".vx-console-row") ? [node] : [...node.querySelectorAll(".vx-console-row")];
          for (const row of rows) {
            const text = row.textContent ?? "";
            const match = /W(\d+\.\d) P(\d) S(\d+)/.exec(text);
            if (match) {
              if (waiting.length === 0) {
                if (inFrameCallbacks) afterPaint.port2.postMessage(null);
                else requestFrame(() => afterPaint.port2.postMessage(null));
              }
              waiting.push({ written: Number(match[1]), port: match[2], seq: Number(match[3]) });
            } else if (text.includes("not shown")) state.markers++;
          }
        }
      }
    }).observe(document.body, { childList: true, subtree: true });
  });
}

async function takeLatencies(): Promise<number[]> {
  return page.evaluate(() => {
    const road = (window as unknown as { __road: { latencies: number[] } }).__road;
    const taken = road.latencies;
    road.latencies = [];
    return taken;
  });
}

async function lastSeen(port: number): Promise<{ seq: number; at: number } | undefined> {
  return page.evaluate((p) => (window as unknown as { __road: { last: Record<string, { seq: number; at: number }> } }).__road.last[p], String(port));
}

/** The highest line number among the shown tab's received rows, plus one. */
async function linesShown(): Promise<number> {
  return page.evaluate(() => {
    let max = -1;
    for (const row of document.querySelectorAll<HTMLElement>('.vx-console-row[data-direction="rx"]')) {
      max = Math.max(max, Number(row.dataset.lineIndex));
    }
    return max + 1;
  });
}

let shownTab = -1;
async function showTab(port: number): Promise<void> {
  if (shownTab === port) return;
  await page.evaluate((p) => document.querySelectorAll<HTMLElement>('[role="tab"]')[p].click(), port);
  shownTab = port;
  await sleep(300);
}

function percentile(sorted: number[], p: number): number {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const fmt = (n: number, digits = 0) => (Number.isFinite(n) ? n.toFixed(digits) : "—");

interface PhaseResult {
  name: string;
  p50: number;
  p99: number;
  rows: number;
  cpu: CpuShare;
  lastLineMs: number;
  stored: { stored: number; written: number }[];
  idleCpu: CpuShare;
  backlog: number;
  peakRssMb: number;
  peakAnonMb: number;
  markers: number;
  /** Taken once the shown tab caught up, with every tab's store as the phase left it. */
  heapMb: number;
  buffersMb: number;
}
const results: PhaseResult[] = [];
const seq = [0, 0, 0, 0];
const shownBefore = [0, 0, 0, 0];

async function waitForLast(port: number, target: number, stoppedAt: number): Promise<number> {
  const deadline = Date.now() + SETTLE_MS;
  for (;;) {
    const seen = await lastSeen(port);
    if (seen && seen.seq >= target) return seen.at - stoppedAt;
    if (Date.now() > deadline) return NaN;
    await sleep(50);
  }
}

/** Shares of a core: by the page's task time, and by its main thread's CPU time (NaN where not told). */
interface CpuShare {
  task: number;
  thread: number;
}

/** Starts measuring the page's CPU; the returned function gives its shares of a core since then. */
async function measureCpu(): Promise<() => Promise<CpuShare>> {
  const read = async () => ({ task: await page.cpuSeconds(), thread: (await page.threadSeconds?.()) ?? NaN, at: now() });
  const start = await read();
  return async () => {
    const end = await read();
    const wall = (end.at - start.at) / 1000;
    return { task: (end.task - start.task) / wall, thread: (end.thread - start.thread) / wall };
  };
}

async function phase(name: string, ports: number[], rate: number, seconds: number, idleCpu: CpuShare): Promise<void> {
  // The shown tab is the last port fed.
  const shown = ports[ports.length - 1];
  await showTab(shown);
  await takeLatencies();
  await page.startRecording?.();
  const cpuSince = await measureCpu();
  const fed = await feed(ports, rate, seconds, ports.map((p) => seq[p]));
  const cpu = await cpuSince();
  await page.stopRecording?.(name);
  ports.forEach((p, i) => (seq[p] += fed.written[i]));
  const lastLineMs = await waitForLast(shown, seq[shown] - 1, fed.stoppedAt);
  const latencies = (await takeLatencies()).sort((a, b) => a - b);
  const stored: PhaseResult["stored"] = [];
  for (const [i, p] of ports.entries()) {
    await showTab(p);
    const count = await linesShown();
    stored.push({ stored: count - shownBefore[p], written: fed.written[i] });
    shownBefore[p] = count;
  }
  const markers = await page.evaluate(() => {
    const road = (window as unknown as { __road: { markers: number } }).__road;
    const seen = road.markers;
    road.markers = 0;
    return seen;
  });
  const heap = (await page.heapAfterGc?.()) ?? { heapMb: NaN, buffersMb: NaN };
  results.push({
    name,
    p50: percentile(latencies, 50),
    p99: percentile(latencies, 99),
    rows: latencies.length,
    cpu,
    lastLineMs,
    stored,
    idleCpu,
    backlog: fed.maxBacklogBytes,
    peakRssMb: fed.peakRssMb,
    peakAnonMb: fed.peakAnonMb,
    markers,
    ...heap,
  });
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;
/** Median and range of a figure over the runs, e.g. "45 (41–52)". */
function figure(values: number[], digits = 0): string {
  const finite = values.filter(Number.isFinite);
  if (finite.length === 0) return "—";
  if (finite.length === 1) return fmt(finite[0], digits);
  return `${fmt(median(finite), digits)} (${fmt(Math.min(...finite), digits)}–${fmt(Math.max(...finite), digits)})`;
}

/** Lines stored against lines written, per port, summed over the runs. */
function storedOverRuns(runs: PhaseResult[]): string {
  return runs[0].stored
    .map((_, port) => {
      const stored = runs.reduce((sum, r) => sum + r.stored[port].stored, 0);
      const written = runs.reduce((sum, r) => sum + r.stored[port].written, 0);
      return `${stored}/${written}`;
    })
    .join(" ");
}

async function idleCpuShare(): Promise<CpuShare> {
  await page.startRecording?.();
  const cpuSince = await measureCpu();
  await sleep(5000);
  const share = await cpuSince();
  await page.stopRecording?.("idle");
  return share;
}

/**
 * The least a page can do to show lines as they come: a bare scrolled list laid over the idle page that
 * takes `rate` bytes per second of the same lines once per 33 ms fold and follows the bottom. Its CPU,
 * less the idle page's, is the floor under any console's figure on this machine and browser.
 */
async function bareListCpuShare(rate: number, idleCpu: CpuShare): Promise<CpuShare> {
  const linesPerFold = Math.max(1, Math.round((rate / LINE_BYTES) * 0.033));
  await page.evaluate(
    ({ perFold, lineBytes }) => {
      const view = document.createElement("div");
      view.style.cssText = "position:fixed;inset:80px 0 24px 0;overflow:auto;z-index:1000;background:#111;color:#ddd;font:12px monospace";
      document.body.append(view);
      let seq = 0;
      const timer = setInterval(() => {
        for (let i = 0; i < perFold; i++) {
          const row = document.createElement("div");
          row.style.whiteSpace = "pre";
          row.textContent = `W${Date.now()} P9 S${seq++} `.padEnd(lineBytes - 1, ".");
          view.append(row);
        }
        while (view.childElementCount > 200) view.firstElementChild?.remove();
        view.scrollTop = view.scrollHeight;
      }, 33);
      (window as unknown as { __bareList: () => void }).__bareList = () => {
        clearInterval(timer);
        view.remove();
      };
    },
    { perFold: linesPerFold, lineBytes: LINE_BYTES },
  );
  await sleep(500);
  await page.startRecording?.();
  const cpuSince = await measureCpu();
  await sleep(5000);
  const share = await cpuSince();
  await page.stopRecording?.("floor");
  await page.evaluate(() => (window as unknown as { __bareList: () => void }).__bareList());
  await sleep(300);
  return { task: Math.max(0, share.task - idleCpu.task), thread: Math.max(0, share.thread - idleCpu.thread) };
}

/** The benchmark over the page that `open` sets up, under `title`. */
export function describeRoad(title: string, open: () => Promise<RoadSetup>): void {
  beforeAll(async () => {
    if (HOG_THREADS > 0) hog = startCpuHog(HOG_THREADS);
    setup = await open();
    ({ page, ptys } = setup);
    await showTab(0);
    await observeRows();
  });

  afterAll(async () => {
    await setup?.close();
    await hog?.stop();
  });

  describe(title, () => {
    it("measures write-to-screen, lines stored, program memory and page CPU", async () => {
      const heapStart = (await page.heapAfterGc?.()) ?? { heapMb: NaN, buffersMb: NaN };
      const rssStart = rssMb(setup.programPid);
      const anonStart = rssMb(setup.programPid, "RssAnon");
      const idle: CpuShare[] = [];
      const bareList: CpuShare[] = [];
      for (let run = 0; run < RUNS; run++) {
        const idleCpu = await idleCpuShare();
        idle.push(idleCpu);
        if (PHASES.includes("10k")) bareList.push(await bareListCpuShare(10_000, idleCpu));
        if (PHASES.includes("10k")) await phase("10 KB/s, 1 port", [0], 10_000, PHASE_SECONDS, idleCpu);
        if (PHASES.includes("100k")) await phase("100 KB/s, 1 port", [0], 100_000, PHASE_SECONDS, idleCpu);
        if (PHASES.includes("1m")) {
          // Fills the 100,000-line buffer first, then measures with it full.
          if (run === 0) await phase("1 MB/s, 1 port (filling)", [0], 1_000_000, 7, idleCpu);
          await phase("1 MB/s, 1 port, full", [0], 1_000_000, PHASE_SECONDS, idleCpu);
        }
        if (PHASES.includes("4x1m")) {
          await phase(`1 MB/s, 4 ports, ${FOUR_PORT_SECONDS} s`, [0, 1, 2, 3], 1_000_000, FOUR_PORT_SECONDS, idleCpu);
        }
      }
      const rssEnd = rssMb(setup.programPid);
      const anonEnd = rssMb(setup.programPid, "RssAnon");
      const names = [...new Set(results.map((r) => r.name))];
      const withThreadTime = idle.every((c) => Number.isFinite(c.thread));
      const againstFloor = (name: string, runs: PhaseResult[]) => name.startsWith("10 KB/s") && bareList.length === runs.length;

      console.log(
        [
          `${RUNS} run(s); each figure is the median (range) over the runs, of that run's own p50/p99`,
          `CPU hog beside the benchmark: ${hog ? `${hog.threads} busy threads` : "none"}`,
          `page JS heap after a forced collection with the ports open and no data: ${fmt(heapStart.heapMb)} MB, array buffers ${fmt(heapStart.buffersMb)} MB`,
          `page CPU (${setup.cpuLabel}) with the ports open and no data: ${figure(idle.map((c) => c.task * 100))}% of a core${
            withThreadTime ? `; by main-thread CPU time ${figure(idle.map((c) => c.thread * 100), 1)}%` : ""
          }`,
          ...(bareList.length > 0
            ? [
                `floor: a bare list in the idle page taking the 10 KB/s lines once per fold costs ${figure(bareList.map((c) => c.task * 100), 1)}% of a core more${
                  withThreadTime ? `; by main-thread CPU time ${figure(bareList.map((c) => c.thread * 100), 1)}% more` : ""
                }`,
              ]
            : []),
          ...names.flatMap((name) => {
            const runs = results.filter((r) => r.name === name);
            const of = (pick: (r: PhaseResult) => number, digits = 0) => figure(runs.map(pick), digits);
            return [
              `${name}:`,
              `  write-to-screen p50 ${of((r) => r.p50)} ms, p99 ${of((r) => r.p99)} ms; rows seen ${of((r) => r.rows)}; last line ${of((r) => r.lastLineMs)} ms after the feed stopped`,
              `  page CPU ${of((r) => r.cpu.task * 100)}% = ${of((r) => r.cpu.task / r.idleCpu.task, 1)}× idle${
                againstFloor(name, runs) ? ` = ${figure(runs.map((r, i) => r.cpu.task / bareList[i].task), 2)}× the floor` : ""
              }; lines stored/written ${storedOverRuns(runs)}; drop markers ${of((r) => r.markers)}`,
              ...(withThreadTime
                ? [
                    `  by main-thread CPU time ${of((r) => r.cpu.thread * 100)}%${
                      againstFloor(name, runs) ? ` = ${figure(runs.map((r, i) => r.cpu.thread / bareList[i].thread), 2)}× the floor by the same measure` : ""
                    }`,
                  ]
                : []),
              `  write backlog ${of((r) => r.backlog)} B; program peak RSS ${of((r) => r.peakRssMb)} MB, of it anonymous ${of((r) => r.peakAnonMb)} MB`,
              `  page JS heap after a forced collection ${of((r) => r.heapMb)} MB, array buffers beside it ${of((r) => r.buffersMb)} MB`,
            ];
          }),
          `program memory (RSS): ${fmt(rssStart)} MB at start, ${fmt(rssEnd)} MB at the end; anonymous ${fmt(anonStart)} MB at start, ${fmt(anonEnd)} MB at the end`,
          `machine load average (1 min) ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`,
          `machine load average before the benchmark (1 min) ${LOAD_BEFORE.toFixed(1)}`,
          "goals (with the hog): 4 ports all lines, p99 ≤ 250 ms, JS heap ≤ 120 MB; 10 KB/s CPU ≤ 1.5× the floor",
          "goals: 10 KB/s CPU ≤ 2× idle, p99 ≤ 60 ms; 100 KB/s p99 ≤ 80 ms, all lines; 1 MB/s full p99 ≤ 150 ms, last line ≤ 200 ms; 4 ports all lines, RSS ≤ 150 MB",
        ].join("\n"),
      );
    }, RUNS * (300_000 + FOUR_PORT_SECONDS * 2000));
  });
}
