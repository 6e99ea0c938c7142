import { describe, expect, it } from "vitest";
import {
  format_byte_count,
  formatConnectedFor,
  msUntilConnectedForChanges,
  formatLineSettings,
  formatTxBytes,
  formatUtcTime,
  frameText,
} from "./format";

describe("format_byte_count", () => {
  it.each<[number, string]>([
    [0, "0 B"],
    [512, "512 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [2048, "2.0 KB"],
    [1_048_575, "1024.0 KB"],
    [1_048_576, "1.00 MB"],
    [3_145_728, "3.00 MB"],
    [5_347_737, "5.10 MB"],
  ])("%i → %s", (n, text) => expect(format_byte_count(n)).toBe(text));
});

describe("frameText", () => {
  it("writes data bits, parity initial and stop bits with defaults", () => {
    expect(frameText(7, "even", 2)).toBe("7E2");
    expect(frameText(undefined, "", undefined)).toBe("8N1");
  });
});

describe("pane texts", () => {
  it.each<[number, string]>([
    [0, "00:00:00.000"],
    [Date.UTC(2026, 11, 16, 23, 59, 59, 7), "23:59:59.007"],
    [Date.UTC(2026, 0, 1, 9, 5, 3, 120), "09:05:03.120"],
    [86_400_000 * 100_000_000 + 1, "00:00:00.001"],
  ])("UTC time of %d is %s", (ts, text) => {
    expect(formatUtcTime(ts)).toBe(text);
  });

  it.each<[number, string, string]>([
    [0, "0 B", "0 B"],
    [1023, "1023 B", "1023 B"],
    [1536, "1.5 KB", "1.5 KB"],
    [3_145_728, "3.00 MB", "3072.0 KB"],
  ])("%d bytes: rx %s, tx %s", (count, rx, tx) => {
    expect(format_byte_count(count)).toBe(rx);
    expect(formatTxBytes(count)).toBe(tx);
  });

  it.each<[number, string]>([
    [0, "0s"],
    [59_999, "59s"],
    [60_000, "1m 0s"],
    [3_599_999, "59m 59s"],
    [3_600_000, "1h 0m"],
    [90_061_000, "25h 1m"],
  ])("%d ms connected reads %s", (ms, text) => {
    expect(formatConnectedFor(ms)).toBe(text);
  });

  it.each<[number, number]>([
    [-250, 1250],
    [0, 1000],
    [59_999, 1],
    [61_250, 750],
    [3_599_999, 1],
    [3_600_000, 60_000],
    [3_659_999, 1],
    [90_061_000, 59_000],
  ])("%d ms connected reads the same for %d ms more", (ms, wait) => {
    expect(msUntilConnectedForChanges(ms)).toBe(wait);
    expect(formatConnectedFor(ms + wait - 1)).toBe(formatConnectedFor(ms));
    expect(formatConnectedFor(ms + wait)).not.toBe(formatConnectedFor(ms));
  });

  it.each<[Parameters<typeof formatLineSettings>[0], string]>([
    [{ baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1 }, "115200 8N1"],
    [{ baudRate: 9600, dataBits: 7, parity: "even", stopBits: 2 }, "9600 7E2"],
    [{ baudRate: 9600 }, "9600 8N1"],
    [{ baudRate: 0, dataBits: 8, parity: "none", stopBits: 1 }, ""],
  ])("line settings %j", (settings, text) => {
    expect(formatLineSettings(settings)).toBe(text);
  });
});
