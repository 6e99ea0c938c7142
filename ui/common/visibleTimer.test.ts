import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { runWhileVisible } from "./visibleTimer";

let hidden = false;

function setHidden(value: boolean) {
  hidden = value;
  document.dispatchEvent(new Event("visibilitychange"));
}

beforeEach(() => {
  vi.useFakeTimers();
  hidden = false;
  Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
});

afterEach(() => {
  vi.useRealTimers();
  Reflect.deleteProperty(document, "hidden");
});

describe("runWhileVisible", () => {
  it("ticks at the asked delays, rests while hidden, catches up on showing and stops for good", () => {
    const ticks: number[] = [];
    const stop = runWhileVisible(
      () => 1000,
      () => ticks.push(Date.now()),
    );
    const start = Date.now();
    vi.advanceTimersByTime(2500);
    expect(ticks.map((t) => t - start)).toEqual([1000, 2000]);

    setHidden(true);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(10_000);
    expect(ticks).toHaveLength(2);

    setHidden(false);
    expect(ticks.map((t) => t - start)).toEqual([1000, 2000, 12_500]);
    vi.advanceTimersByTime(1000);
    expect(ticks).toHaveLength(4);

    stop();
    expect(vi.getTimerCount()).toBe(0);
    setHidden(true);
    setHidden(false);
    vi.advanceTimersByTime(5000);
    expect(ticks).toHaveLength(4);
  });

  it("starts resting when the document is hidden from the start", () => {
    hidden = true;
    const tick = vi.fn();
    const stop = runWhileVisible(() => 100, tick);
    vi.advanceTimersByTime(1000);
    expect(tick).not.toHaveBeenCalled();
    setHidden(false);
    expect(tick).toHaveBeenCalledTimes(1);
    stop();
  });
});
