import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { delayToPulseStep, msToNextPulseStep, PULSE_STEP_MS, pulsePhase, pulsingDot, pulsingDotCount } from "./pulse";

describe("pulse phases", () => {
  it("are full, then faded, half a period each, and a flip's timer lands just past it", () => {
    expect([0, 1, 2, 3, 1000].map((i) => pulsePhase(i * PULSE_STEP_MS + 1))).toEqual(["full", "faded", "full", "faded", "full"]);
    const at = PULSE_STEP_MS * 7 + 40.4;
    expect(msToNextPulseStep(at)).toBe(PULSE_STEP_MS - 40 + 1);
    expect(pulsePhase(at + msToNextPulseStep(at))).not.toBe(pulsePhase(at));
  });
});

describe("pulsingDot", () => {
  const releases: Array<() => void> = [];
  const dot = () => {
    const span = document.createElement("span");
    const release = pulsingDot(span);
    if (release) releases.push(release);
    return { span, release: release ?? (() => undefined) };
  };

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
  });

  afterEach(() => {
    for (const release of releases.splice(0)) release();
    vi.useRealTimers();
  });

  it("flips every dot together with one timer, and stops once the last dot is gone", () => {
    vi.advanceTimersByTime(PULSE_STEP_MS + 10);
    const first = dot();
    expect(first.span.dataset.pulse).toBe("faded");
    vi.advanceTimersByTime(PULSE_STEP_MS);
    const second = dot();
    expect([first.span.dataset.pulse, second.span.dataset.pulse]).toEqual(["full", "full"]);
    expect(vi.getTimerCount()).toBe(1);

    const seen: string[] = [];
    for (let i = 0; i < 4; i++) {
      vi.advanceTimersByTime(PULSE_STEP_MS);
      seen.push(first.span.dataset.pulse ?? "");
      expect(second.span.dataset.pulse).toBe(first.span.dataset.pulse);
    }
    expect(seen).toEqual(["faded", "full", "faded", "full"]);

    first.release();
    expect(first.span.dataset.pulse).toBeUndefined();
    expect(vi.getTimerCount()).toBe(1);
    second.release();
    expect(pulsingDotCount()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("holds a late redraw back to the next flip only while a dot pulses", () => {
    vi.advanceTimersByTime(100);
    expect(delayToPulseStep(300)).toBe(300);
    dot();
    // Now is 100 ms into a step: a redraw due in 300 ms waits for the flip at 750 ms.
    expect(delayToPulseStep(300)).toBe(PULSE_STEP_MS - 100 + 1);
    expect(delayToPulseStep(PULSE_STEP_MS)).toBe(2 * PULSE_STEP_MS - 100 + 1);
  });
});
