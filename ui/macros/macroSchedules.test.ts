import { describe, expect, it } from "vitest";
import type { Macro } from "../bindings/records";
import { scheduleDelay, scheduleDone, scheduleSummary } from "./macroSchedules";
import { macro } from "./macroTestKit";

describe("schedules", () => {
  it.each<[number | undefined, number]>([
    [undefined, 1000],
    [50, 50],
    [2 ** 31 - 1, 2 ** 31 - 1],
    [2 ** 31, 2 ** 31 - 1],
    [2 ** 40, 2 ** 31 - 1],
  ])("interval %s waits %i ms", (intervalMs, delay) => {
    expect(scheduleDelay({ intervalMs })).toBe(delay);
  });

  it.each<[number | undefined, number, boolean]>([
    [3, 2, false],
    [3, 3, true],
    [0, 1_000_000, false],
    [undefined, 5, false],
  ])("count %s after %i sends: done %s", (repeatCount, sent, done) => {
    expect(scheduleDone({ repeatCount }, sent)).toBe(done);
  });

  it.each<[Partial<Macro>, string]>([
    [{}, "every 1000 ms · forever"],
    [{ intervalMs: 250, repeatCount: 3 }, "every 250 ms · 3×"],
  ])("schedule %j", (change, text) => {
    expect(scheduleSummary(macro("m", change))).toBe(text);
  });
});
