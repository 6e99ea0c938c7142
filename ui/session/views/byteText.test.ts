import { describe, expect, it } from "vitest";
import { formatClockMs } from "./byteText";

describe("formatClockMs", () => {
  it.each<[Date, string]>([
    [new Date(2024, 0, 2, 3, 4, 5, 6), "03:04:05.006"],
    [new Date(2024, 5, 30, 23, 59, 59, 999), "23:59:59.999"],
    [new Date(2024, 5, 30, 0, 0, 0, 0), "00:00:00.000"],
  ])("local wall-clock time %s", (date, text) => {
    expect(formatClockMs(date.getTime())).toBe(text);
  });
});
