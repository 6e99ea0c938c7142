// The timing of a scheduled macro, and how its row shows it.

import type { Macro } from "../bindings/records";
import { timerDelay } from "../common/timerDelay";

export const DEFAULT_INTERVAL_MS = 1000;

/** The period of a schedule: its interval (1000 ms when absent) within what a browser timer can wait. */
export function scheduleDelay(macro: Pick<Macro, "intervalMs">): number {
  const interval = macro.intervalMs ?? DEFAULT_INTERVAL_MS;
  return timerDelay(interval);
}

/** Whether a schedule has sent its last time; a count of 0 (or none) repeats until stopped. */
export function scheduleDone(macro: Pick<Macro, "repeatCount">, sent: number): boolean {
  const count = macro.repeatCount ?? 0;
  return count > 0 && sent >= count;
}

/** A schedule as the row shows it: "every 1000 ms · 3×" or "every 1000 ms · forever". */
export function scheduleSummary(macro: Pick<Macro, "intervalMs" | "repeatCount">): string {
  const count = macro.repeatCount ?? 0;
  return `every ${macro.intervalMs ?? DEFAULT_INTERVAL_MS} ms · ${count > 0 ? `${count}×` : "forever"}`;
}
