import { describe, expect, it } from "vitest";
import { format_byte_count, frame_text } from "./format";

describe("format_byte_count", () => {
  it.each<[number, string]>([
    [0, "0 B"],
    [512, "512 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [2048, "2.0 KB"],
    [3_145_728, "3.00 MB"],
  ])("%i → %s", (n, text) => expect(format_byte_count(n)).toBe(text));
});

describe("frame_text", () => {
  it("writes data bits, parity initial and stop bits with defaults", () => {
    expect(frame_text(7, "even", 2)).toBe("7E2");
    expect(frame_text(undefined, "", undefined)).toBe("8N1");
  });
});
