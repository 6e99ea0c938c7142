import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { msToNextPulseStep, PULSE_PERIOD_MS, PULSE_STEP_MS, pulseLevel, pulsingDot, pulsingDotCount } from "./pulse";

describe("pulse levels", () => {
  it("fade from full to faintest and back once per period, one level per step", () => {
    const levels = Array.from({ length: 11 }, (_, i) => pulseLevel(i * PULSE_STEP_MS + 1));
    expect(levels).toEqual([0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0]);
    expect(pulseLevel(PULSE_PERIOD_MS * 1000 + 3 * PULSE_STEP_MS)).toBe(3);
    expect(msToNextPulseStep(PULSE_STEP_MS * 7 + 40)).toBe(PULSE_STEP_MS - 40);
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

  it("steps every dot to the same level with one timer, and stops once the last dot is gone", () => {
    vi.advanceTimersByTime(2 * PULSE_STEP_MS + 10);
    const first = dot();
    expect(first.span.dataset.pulse).toBe("2");
    vi.advanceTimersByTime(PULSE_STEP_MS);
    const second = dot();
    expect([first.span.dataset.pulse, second.span.dataset.pulse]).toEqual(["3", "3"]);
    expect(vi.getTimerCount()).toBe(1);

    const seen: string[] = [];
    for (let i = 0; i < 10; i++) {
      vi.advanceTimersByTime(PULSE_STEP_MS);
      seen.push(first.span.dataset.pulse ?? "");
      expect(second.span.dataset.pulse).toBe(first.span.dataset.pulse);
    }
    expect(seen).toEqual(["4", "5", "4", "3", "2", "1", "0", "1", "2", "3"]);

    first.release();
    expect(first.span.dataset.pulse).toBeUndefined();
    expect(vi.getTimerCount()).toBe(1);
    second.release();
    expect(pulsingDotCount()).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });
});
