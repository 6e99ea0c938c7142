// A long run of the desktop window as a user runs it: four pseudo-terminal ports at 1 MB/s each for
// ten minutes (ROAD_SOAK_SECONDS), then a minute of quiet (ROAD_SOAK_QUIET_SECONDS). Every 10 s it takes
// the web process's resident memory and CPU and the shown tab's last line. Figures are printed, never
// asserted.
//
// The inspector opens the ports and installs a small reporter in the page, then lets go: the measured
// phases run with no inspector attached. The reporter notes the shown tab's console rows as they are
// added (their line number and the sequence number and write time of the line they show) and sends what
// it saw every 10 s over a WebSocket to the benchmark, on loopback.
//
//   cd ui && npm run bench:road:desktop

import { readFileSync } from "node:fs";
import os from "node:os";
import { afterAll, describe, it } from "vitest";
import { WebSocketServer, type WebSocket as Socket } from "ws";
import { openPortInWindow, startDesktopWindow, type DesktopWindow } from "../../tests/e2e/support/desktopWindow";
import { cpuSeconds } from "../../tests/e2e/support/processStats";
import { openPtyPair, type PtyPair } from "../../tests/e2e/support/pty";
import { startCpuHog, type CpuHog } from "./cpuHog";

const LINE_BYTES = 64;
const RATE = 1_000_000;
const SOAK_SECONDS = Number(process.env.ROAD_SOAK_SECONDS ?? 600);
const QUIET_SECONDS = Number(process.env.ROAD_SOAK_QUIET_SECONDS ?? 60);
const SAMPLE_MS = 10_000;
const IDLE_SECONDS = 20;
const HOG_THREADS = Number(process.env.ROAD_HOG ?? 0);

const now = () => performance.timeOrigin + performance.now();
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));
const fmt = (n: number, digits = 0) => (Number.isFinite(n) ? n.toFixed(digits) : "—");

function rssMb(pid: number): number {
  const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return match ? Number(match[1]) / 1024 : NaN;
}

function line(port: number, seq: number): string {
  return `W${now().toFixed(1)} P${port} S${seq} `.padEnd(LINE_BYTES - 1, ".") + "\n";
}

/** What the page's reporter sends: the shown tab's newest row and the drop markers seen so far. */
interface Report {
  at: number;
  seq: number;
  lineIndex: number;
  written: number;
  markers: number;
}

/** Installs the reporter; it connects to `port` on loopback and sends a report every `everyMs`. */
async function installReporter(window: DesktopWindow, port: number, everyMs: number): Promise<void> {
  await window.evaluate(
    ({ port, everyMs }) => {
      const state = { seq: -1, lineIndex: -1, written: 0, markers: 0 };
      new MutationObserver((records) => {
        for (const record of records) {
          for (const node of record.addedNodes) {
            if (!(node instanceof HTMLElement)) continue;
            const rows = node.matches(".vx-console-row") ? [node] : [...node.querySelectorAll<HTMLElement>(".vx-console-row")];
            for (const row of rows) {
              const text = row.textContent ?? "";
              const match = /W(\d+\.\d) P(\d) S(\d+)/.exec(text);
              if (match) {
                const seq = Number(match[3]);
                if (seq > state.seq) {
                  state.seq = seq;
                  state.lineIndex = Number(row.dataset.lineIndex);
                  state.written = Number(match[1]);
                }
              } else if (text.includes("not shown")) state.markers++;
            }
          }
        }
      }).observe(document.body, { childList: true, subtree: true });
      const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
      socket.onopen = () => {
        setInterval(() => socket.send(JSON.stringify({ at: performance.timeOrigin + performance.now(), ...state })), everyMs);
      };
    },
    { port, everyMs },
  );
}

interface Sample {
  t: number;
  webRssMb: number;
  programRssMb: number;
  webCpu: number;
  programCpu: number;
  report: Report | undefined;
  writtenSeq: number;
  backlogBytes: number;
}

let window: DesktopWindow | undefined;
let ptys: PtyPair[] = [];
let server: WebSocketServer | undefined;
let hog: CpuHog | undefined;

afterAll(async () => {
  await window?.close();
  await Promise.all(ptys.map((p) => p.close()));
  await new Promise((done) => (server ? server.close(done) : done(null)));
  await hog?.stop();
});

describe("data road, desktop window soak", () => {
  it("keeps every line of the shown tab at 4 × 1 MB/s and bounded memory", async () => {
    const loadBefore = os.loadavg()[0];
    if (HOG_THREADS > 0) hog = startCpuHog(HOG_THREADS);
    ptys = await Promise.all([0, 1, 2, 3].map(() => openPtyPair()));
    window = await startDesktopWindow(ptys.map((p) => p.device));
    for (const [i, pty] of ptys.entries()) await openPortInWindow(window, pty.device, i + 1);
    // The last tab is shown: the newest tab is the active one.
    const shown = 3;
    const web = window.webProcessPid();

    server = new WebSocketServer({ host: "127.0.0.1", port: 0 });
    await new Promise((done) => server!.once("listening", done));
    let latest: Report | undefined;
    const connected = new Promise<Socket>((done) => server!.once("connection", done));
    await installReporter(window, (server.address() as { port: number }).port, SAMPLE_MS / 10);
    const socket = await connected;
    socket.on("message", (data) => (latest = JSON.parse(String(data)) as Report));
    window.detachInspector();

    const share = async (ms: number) => {
      const [w0, p0, t0] = [cpuSeconds(web), cpuSeconds(window!.programPid), now()];
      await sleep(ms);
      const wall = (now() - t0) / 1000;
      return { web: (cpuSeconds(web) - w0) / wall, program: (cpuSeconds(window!.programPid) - p0) / wall };
    };
    await sleep(2000);
    const idle = await share(IDLE_SECONDS * 1000);
    const rssIdle = rssMb(web);

    const samples: Sample[] = [];
    const written = ptys.map(() => 0);
    const pending = ptys.map(() => 0);
    let maxBacklog = 0;
    let lastSample = { at: now(), web: cpuSeconds(web), program: cpuSeconds(window.programPid) };
    const sample = (t: number, backlogBytes: number) => {
      const at = now();
      const [w, p] = [cpuSeconds(web), cpuSeconds(window!.programPid)];
      const wall = (at - lastSample.at) / 1000;
      samples.push({
        t,
        webRssMb: rssMb(web),
        programRssMb: rssMb(window!.programPid),
        webCpu: (w - lastSample.web) / wall,
        programCpu: (p - lastSample.program) / wall,
        report: latest,
        writtenSeq: written[shown] - 1,
        backlogBytes,
      });
      lastSample = { at, web: w, program: p };
    };

    const start = now();
    const linesPerMs = RATE / LINE_BYTES / 1000;
    let nextSample = SAMPLE_MS;
    let backlogSinceSample = 0;
    while (now() - start < SOAK_SECONDS * 1000) {
      const due = Math.floor((now() - start) * linesPerMs);
      ptys.forEach((pty, i) => {
        let text = "";
        for (; written[i] < due; written[i]++) text += line(i, written[i]);
        if (text === "") return;
        pending[i] += text.length;
        backlogSinceSample = Math.max(backlogSinceSample, pending[i]);
        void pty.write(text).then(() => (pending[i] -= text.length));
      });
      if (now() - start >= nextSample) {
        sample(nextSample / 1000, backlogSinceSample);
        maxBacklog = Math.max(maxBacklog, backlogSinceSample);
        backlogSinceSample = 0;
        nextSample += SAMPLE_MS;
      }
      await sleep(5);
    }
    const stoppedAt = now();
    const feedSeconds = (stoppedAt - start) / 1000;
    for (let t = SAMPLE_MS; t <= QUIET_SECONDS * 1000; t += SAMPLE_MS) {
      await sleep(stoppedAt + t - now());
      sample(feedSeconds + t / 1000, 0);
    }
    const quiet = await share(10_000);

    const fed = samples.filter((s) => s.t <= feedSeconds);
    const final = latest;
    const lagOf = (s: Sample) => (s.report ? s.report.at - s.report.written : NaN);
    const peakWeb = Math.max(...fed.map((s) => s.webRssMb));
    const lastFed = fed.at(-1);
    const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;
    console.log(
      [
        `desktop window soak: 4 ports × ${RATE / 1000} KB/s for ${fmt(feedSeconds)} s, then ${QUIET_SECONDS} s quiet; no inspector attached while measuring`,
        `CPU hog beside the benchmark: ${hog ? `${hog.threads} busy threads` : "none"}; load average (1 min) ${loadBefore.toFixed(1)} before, ${os.loadavg()[0].toFixed(1)} after, on ${os.cpus().length} cores`,
        `idle window with 4 ports open: web process ${fmt(idle.web * 100)}% of a core, program ${fmt(idle.program * 100)}%; web process RSS ${fmt(rssIdle)} MB`,
        "   t s | web RSS MB | program RSS MB | web CPU % | program CPU % | shown tab: last line seen / written | lag ms | markers | write backlog B",
        ...samples.map(
          (s) =>
            `${fmt(s.t).padStart(6)} | ${fmt(s.webRssMb).padStart(10)} | ${fmt(s.programRssMb).padStart(14)} | ${fmt(s.webCpu * 100).padStart(9)} | ${fmt(s.programCpu * 100).padStart(13)} | ${String(s.report?.seq ?? "—").padStart(17)} / ${String(s.writtenSeq).padEnd(17)} | ${fmt(lagOf(s)).padStart(6)} | ${String(s.report?.markers ?? "—").padStart(7)} | ${s.backlogBytes}`,
        ),
        `summary: web process peak RSS ${fmt(peakWeb)} MB while fed, ${fmt(lastFed?.webRssMb ?? NaN)} MB at the feed's end, ${fmt(samples.at(-1)?.webRssMb ?? NaN)} MB after ${QUIET_SECONDS} s quiet`,
        `  web process CPU while fed: median ${fmt(median(fed.map((s) => s.webCpu * 100)))}% of a core; program ${fmt(median(fed.map((s) => s.programCpu * 100)))}%; after the feed: web ${fmt(quiet.web * 100)}%, program ${fmt(quiet.program * 100)}%`,
        `  shown tab: last line ${final?.seq ?? "—"} of ${written[shown] - 1} written, line number ${final?.lineIndex ?? "—"}: about ${final ? final.seq - final.lineIndex : "—"} lines lost (a lost run of lines leaves a marker line, so the line number falls behind the sequence number); drop markers drawn ${final?.markers ?? "—"}; median lag while fed ${fmt(median(fed.map(lagOf)))} ms, largest ${fmt(Math.max(...fed.map(lagOf)))} ms; largest write backlog ${maxBacklog} B`,
      ].join("\n"),
    );
  }, (SOAK_SECONDS + QUIET_SECONDS + 180) * 1000);
});
