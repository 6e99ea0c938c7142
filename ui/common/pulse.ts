// One pulse for every pulsing dot of a window. A single timer steps each dot's `data-pulse` level
// (pulse.css turns the level into opacity), so the dots pulse together and the window is drawn only
// when the level changes, a few times a second; a running CSS animation would keep the page's frame
// clock at the display's rate for as long as any dot is shown. The timer runs only while a dot is
// shown and the page is visible.

import "./pulse.css";
import { runWhileVisible } from "./visibleTimer";

/** One fade from full to faintest and back. */
export const PULSE_PERIOD_MS = 1500;
/** The faintest level; the levels climb from 0 (full) to it and back down, one per step. */
export const PULSE_LEVELS = 5;
export const PULSE_STEP_MS = PULSE_PERIOD_MS / (2 * PULSE_LEVELS);

/** The level at `ms` on the page's clock: 0, 1, … 5, 4, … 1, then 0 again, each for one step. */
export function pulseLevel(ms: number): number {
  const step = Math.floor(ms / PULSE_STEP_MS) % (2 * PULSE_LEVELS);
  return step <= PULSE_LEVELS ? step : 2 * PULSE_LEVELS - step;
}

/** Milliseconds from `ms` to the next step. */
export function msToNextPulseStep(ms: number): number {
  return PULSE_STEP_MS - (ms % PULSE_STEP_MS);
}

const dots = new Set<HTMLElement>();
let stopTimer: (() => void) | undefined;

function drawLevel(): void {
  const level = String(pulseLevel(performance.now()));
  for (const dot of dots) dot.dataset.pulse = level;
}

/**
 * A ref for a dot that pulses for as long as it is drawn: `<span ref={pulsingDot} className="… vx-pulse" />`.
 * Gives React the cleanup that lets go of the dot.
 */
export function pulsingDot(dot: HTMLElement | null): (() => void) | undefined {
  if (dot === null) return undefined;
  dots.add(dot);
  dot.dataset.pulse = String(pulseLevel(performance.now()));
  stopTimer ??= runWhileVisible(() => msToNextPulseStep(performance.now()), drawLevel);
  return () => {
    dots.delete(dot);
    delete dot.dataset.pulse;
    if (dots.size > 0) return;
    stopTimer?.();
    stopTimer = undefined;
  };
}

/** How many dots pulse now (for tests). */
export function pulsingDotCount(): number {
  return dots.size;
}
