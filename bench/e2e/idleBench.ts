// What the window costs while nothing happens, for either front-end: the real program with pseudo-terminal
// ports open in the page and recording (automatic recording is on at a first start), no data written.
// Each case starts the program and its window afresh, lets start-up work end (the delayed update and
// notice checks included), then reads the CPU time of every process of the front-end from /proc over the
// measured time. Figures are printed, never asserted.
//
// IDLE_SECONDS (60) is the measured time of one case, IDLE_SETTLE_SECONDS (15) the wait before it,
// IDLE_RUNS (3) the number of runs (each runs every case once); IDLE_CASES=4,1 runs only those cases
// ("4", "1", "0", and "4 hidden" where the front-end can hide its window). A quick look:
// IDLE_SECONDS=10 IDLE_RUNS=1.

import os from "node:os";
import { afterAll, describe, it } from "vitest";
import { openPtyPair, type PtyPair } from "../../tests/e2e/support/pty";
import { cpuSeconds } from "../../tests/e2e/support/processStats";

export const IDLE_SECONDS = Number(process.env.IDLE_SECONDS ?? 60);
export const SETTLE_SECONDS = Number(process.env.IDLE_SETTLE_SECONDS ?? 15);
const RUNS = Number(process.env.IDLE_RUNS ?? 3);
const ONLY_CASES = process.env.IDLE_CASES?.split(",").map((c) => c.trim());

export const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

export interface IdleCase {
  /** How many ports the page has open, each in its own tab and recording. */
  sessions: number;
  /** Whether the window is hidden (minimised) while it is measured. */
  hidden: boolean;
}

export const caseName = (c: IdleCase) => `${c.sessions}${c.hidden ? " hidden" : ""}`;

/** A process of the front-end, under the label its figure is printed with. */
export interface MeasuredProcess {
  label: string;
  pid: number;
}

export interface IdleSetup {
  /** The front-end's processes as they are now; those of one label are added up. */
  processes(): MeasuredProcess[];
  /** Labels printed beside the others but left out of the front-end's total (a display server). */
  besides?: string[];
  /** Hides the window, where the front-end can. */
  hide?(): Promise<void>;
  close(): Promise<void>;
}

/** Opens the front-end with `ports` listed and opens each of them from its toolbar. */
export type OpenIdle = (ports: PtyPair[]) => Promise<IdleSetup>;

/** CPU shares (1 = one core) by label over one measurement. */
type Shares = Map<string, number>;

async function measure(setup: IdleSetup): Promise<Shares> {
  const processes = setup.processes();
  const read = () => processes.map((p) => ({ ...p, cpu: readCpu(p.pid) }));
  const start = read();
  const startedAt = performance.now();
  await sleep(IDLE_SECONDS * 1000);
  const end = read();
  const wall = (performance.now() - startedAt) / 1000;
  const shares: Shares = new Map();
  start.forEach((p, i) => {
    const used = Number.isFinite(end[i].cpu) ? end[i].cpu - p.cpu : 0;
    shares.set(p.label, (shares.get(p.label) ?? 0) + used / wall);
  });
  return shares;
}

function readCpu(pid: number): number {
  try {
    return cpuSeconds(pid);
  } catch {
    return NaN; // ended meanwhile
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

/** Median and range of percentages, e.g. "4.6 (4.4–4.9)". */
function figure(shares: number[]): string {
  const values = shares.map((s) => s * 100);
  if (values.length === 1) return values[0].toFixed(2);
  return `${median(values).toFixed(2)} (${Math.min(...values).toFixed(2)}–${Math.max(...values).toFixed(2)})`;
}

/** The benchmark over the front-end that `open` starts, for each case in `cases`. */
export function describeIdle(title: string, cases: IdleCase[], open: OpenIdle): void {
  const chosen = cases.filter((c) => ONLY_CASES === undefined || ONLY_CASES.includes(caseName(c)));
  const results = new Map<string, { shares: Shares[]; besides: string[] }>();
  const loadBefore = os.loadavg()[0];
  let running: { setup: IdleSetup; ptys: PtyPair[] } | undefined;

  afterAll(async () => {
    await running?.setup.close();
    await Promise.all(running?.ptys.map((p) => p.close()) ?? []);
  });

  describe(title, () => {
    it("measures the CPU of every process with ports open, recording and silent", async () => {
      for (let run = 0; run < RUNS; run++) {
        for (const idleCase of chosen) {
          const ptys = await Promise.all(Array.from({ length: idleCase.sessions }, () => openPtyPair()));
          running = { setup: await open(ptys), ptys };
          if (idleCase.hidden) await running.setup.hide?.();
          await sleep(SETTLE_SECONDS * 1000);
          const shares = await measure(running.setup);
          const entry = results.get(caseName(idleCase)) ?? { shares: [], besides: running.setup.besides ?? [] };
          entry.shares.push(shares);
          results.set(caseName(idleCase), entry);
          await running.setup.close();
          await Promise.all(ptys.map((p) => p.close()));
          running = undefined;
        }
      }
      const lines = [
        `${title}: CPU in % of one core over ${IDLE_SECONDS} s after ${SETTLE_SECONDS} s of settling; median (range) of ${RUNS} run(s)`,
      ];
      for (const [name, { shares, besides }] of results) {
        const labels = [...new Set(shares.flatMap((s) => [...s.keys()]))];
        const total = shares.map((s) => labels.filter((l) => !besides.includes(l)).reduce((sum, l) => sum + (s.get(l) ?? 0), 0));
        lines.push(`${name} session(s): together ${figure(total)}`);
        for (const label of labels) {
          lines.push(`  ${label}${besides.includes(label) ? " (not in the total)" : ""}: ${figure(shares.map((s) => s.get(label) ?? 0))}`);
        }
      }
      lines.push(`machine load average (1 min) ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores; before the benchmark ${loadBefore.toFixed(1)}`);
      lines.push("goals: four sessions, the desktop window's processes together ≤ 2%, the browser page's renderer ≤ 1%; hidden less still");
      console.log(lines.join("\n"));
    }, RUNS * cases.length * (SETTLE_SECONDS + IDLE_SECONDS + 120) * 1000);
  });
}
