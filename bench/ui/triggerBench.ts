// The macro engine's trigger work against a chatty device, run in the browser by triggers.run.mjs.
// A device prints `linesPerSecond` lines; each 33 ms tick hands the engine the "serial-data" chunks
// of that tick (reads of `linesPerChunk` lines). The extra work per tick is the time spent in the
// engine's receive with `armedCount` armed triggers; the baseline is the same feed with none armed.
import type { Macro } from "../../ui/bindings/records";
import { MacroEngine } from "../../ui/macros/macroEngine";

const TICK_MS = 33;

function triggers(count: number): Macro[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `t${i}`,
    label: `t${i}`,
    payload: "ack",
    mode: "text",
    runMode: "triggered",
    // Half literal, half regular expressions; each fires on its own alarm number.
    triggerPattern: i % 2 === 0 ? `ALARM ${String(i).padStart(2, "0")}!` : `fault\\s+#${i}\\b`,
    triggerIsRegex: i % 2 === 1,
  }));
}

/** Line `n` of the device: mostly readings, now and then one trigger's alarm, some in colour. */
function deviceLine(n: number, count: number): string {
  if (n % 50 === 7) {
    const i = (n / 50) % count | 0;
    return i % 2 === 0 ? `\x1b[31mALARM ${String(i).padStart(2, "0")}!\x1b[0m at ${n}` : `fault   #${i} at ${n}`;
  }
  return `t=${n} temp=${(20 + (n % 13) / 10).toFixed(1)} hum=${40 + (n % 7)} rssi=-${60 + (n % 9)}`;
}

export interface TriggerRun {
  armed: number;
  ticks: number;
  medianTickMs: number;
  maxTickMs: number;
  p99TickMs: number;
  fired: number;
  expected: number;
}

export function runTriggers(armedCount: number, linesPerSecond: number, linesPerChunk: number, ticks: number): TriggerRun {
  const macros = triggers(20);
  let fired = 0;
  const engine = new MacroEngine({
    canSend: () => true,
    activePort: () => "/dev/ttyBENCH",
    macros: () => macros,
    send: () => {
      fired += 1;
    },
    changed: () => undefined,
  });
  for (const macro of macros.slice(0, armedCount)) engine.arm(macro);

  const linesPerTick = Math.round((linesPerSecond * TICK_MS) / 1000);
  const tickMs: number[] = [];
  let expected = 0;
  let n = 0;
  for (let t = 0; t < ticks; t++) {
    const chunks: string[] = [];
    for (let sent = 0; sent < linesPerTick; sent += linesPerChunk) {
      const lines: string[] = [];
      let alarms = new Set<number>();
      for (let k = 0; k < Math.min(linesPerChunk, linesPerTick - sent); k++, n++) {
        lines.push(deviceLine(n, 20));
        if (n % 50 === 7) alarms.add(((n / 50) % 20) | 0);
      }
      alarms = new Set([...alarms].filter((i) => i < armedCount));
      expected += alarms.size;
      chunks.push(lines.join("\r\n") + "\r\n");
    }
    const start = performance.now();
    for (const data of chunks) engine.receive({ port: "/dev/ttyBENCH", data });
    tickMs.push(performance.now() - start);
  }
  engine.dispose();
  const sorted = [...tickMs].sort((a, b) => a - b);
  return {
    armed: armedCount,
    ticks,
    medianTickMs: sorted[Math.floor(sorted.length / 2)]!,
    maxTickMs: sorted[sorted.length - 1]!,
    p99TickMs: sorted[Math.floor(sorted.length * 0.99)]!,
    fired,
    expected,
  };
}
