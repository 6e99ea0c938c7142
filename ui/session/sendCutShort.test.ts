// A send the device took only part of: the native text read back into a count, and what the input
// field keeps for the rest.
import { describe, expect, it } from "vitest";
import { planSend, unsentRest } from "./input/inputEncoding";
import { cutShortOf, type Payload } from "./sender";

describe("cutShortOf", () => {
  it.each<[string, unknown, { message: string; sent: number; total: number } | null]>([
    [
      "a time-out after part of a long line",
      "Write timed out (15360 of 60001 bytes sent)",
      { message: "Send timed out: 15,360 of 60,001 bytes sent", sent: 15360, total: 60001 },
    ],
    [
      "another failure after part of the bytes",
      "Input/output error (3 of 10 bytes sent)",
      { message: "Send failed (Input/output error): 3 of 10 bytes sent", sent: 3, total: 10 },
    ],
    ["a failure before any byte went out", "Write timed out", null],
    ["a count of nothing is no part", "Write timed out (0 of 10 bytes sent)", null],
    ["a port that is not connected", "Port COM3 is not connected", null],
    ["a failure that is not a text", new TypeError("Failed to fetch"), null],
  ])("%s", (_name, failure, expected) => {
    const cut = cutShortOf(failure);
    expect(cut && { message: cut.message, sent: cut.sent, total: cut.total }).toEqual(expected);
  });
});

describe("what the field keeps of a send cut short", () => {
  const text = (typed: string, ending = "\n") => planSend(typed, false, ending) as Payload & { echo: string };
  const hex = (typed: string) => planSend(typed, true, "\n") as Payload & { echo: string };

  it.each<[string, Payload & { echo: string }, number, string]>([
    // name, plan, bytes sent, what the field keeps
    ["text cut inside", text("hello world"), 5, " world"],
    ["text whole but not its line ending", text("AT", "\r\n"), 3, ""],
    ["a character cut in two goes again", text("aéb"), 2, "éb"],
    ["a character beyond the basic plane counts four bytes", text("x😀y"), 5, "y"],
    ["hex bytes", hex("03 0a ff 10"), 2, "FF 10"],
  ])("%s", (_name, plan, sent, rest) => {
    expect(unsentRest(plan, sent)).toBe(rest);
  });
});
