// One pulse for every pulsing dot of a window. A single timer flips each dot's `data-pulse` between
// full and faded (pulse.css draws the faded step in a fainter colour), so the dots pulse together and the window is drawn
// only when the pulse flips, twice per period; a running CSS animation would keep the page's frame
// clock at the display's rate for as long as any dot is shown, and every drawn step costs a frame where
// there is no graphics device. The timer runs only while a dot is shown and the page
// is visible. Other redraws that may come late (the time connected) wait for the next flip, so that the
// window is drawn once for both.

import "./pulse.css";
import { runWhileVisible } from "./visibleTimer";

/** One fade to faint and back. */
export const PULSE_PERIOD_MS = 1500;
export const PULSE_STEP_MS = PULSE_PERIOD_MS / 2;

/** The dot's state at `ms` on the page's clock: full in the first half of each period, faded in the second. */
export function pulsePhase(ms: number): "full" | "faded" {
  return Math.floor(ms / PULSE_STEP_MS) % 2 === 0 ? "full" : "faded";
}

/**
 * Whole milliseconds from `ms` to just past the next flip (timers take whole milliseconds and drop the
 * fraction: a timer set for the exact time would fire before the flip and again right after it).
 */
export function msToNextPulseStep(ms: number): number {
  return Math.ceil(PULSE_STEP_MS - (ms % PULSE_STEP_MS)) + 1;
}

const dots = new Set<HTMLElement>();
let stopTimer: (() => void) | undefined;

function drawPhase(): void {
  const phase = pulsePhase(performance.now());
  for (const dot of dots) if (dot.dataset.pulse !== phase) dot.dataset.pulse = phase;
}

/**
 * A ref for a dot that pulses for as long as it is drawn: `<span ref={pulsingDot} className="… vx-pulse" />`.
 * Gives React the cleanup that lets go of the dot.
 */
export function pulsingDot(dot: HTMLElement | null): (() => void) | undefined {
  if (dot === null) return undefined;
  dots.add(dot);
  dot.dataset.pulse = pulsePhase(performance.now());
  stopTimer ??= runWhileVisible(() => msToNextPulseStep(performance.now()), drawPhase);
  return () => {
    dots.delete(dot);
    delete dot.dataset.pulse;
    if (dots.size > 0) return;
    stopTimer?.();
    stopTimer = undefined;
  };
}

/**
 * The wait for a redraw due in `delayMs` that may come late: while dots pulse, until just past the next
 * flip after it, so both changes are drawn in one frame; otherwise `delayMs` itself.
 */
export function delayToPulseStep(delayMs: number): number {
  if (dots.size === 0) return delayMs;
  return delayMs + msToNextPulseStep(performance.now() + delayMs);
}

/** How many dots pulse now (for tests). */
export function pulsingDotCount(): number {
  return dots.size;
}
