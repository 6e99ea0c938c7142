// A send the device took only part of: the native text read back into a count, and what the input
// field keeps for the rest.
import { describe, expect, it } from "vitest";
import { planSend, type SendPlan, unsentRest, type UnsentRest } from "./input/inputEncoding";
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
  // The bytes Enter puts on the wire for what the field holds.
  const wire = (plan: SendPlan): number[] => {
    if (plan.kind === "bytes") return plan.bytes;
    if (plan.kind === "text") return [...new TextEncoder().encode(plan.data)];
    return [];
  };

  it.each<[string, Payload & { echo: string }, string, number, UnsentRest]>([
    // name, plan, its line ending, bytes sent, what the field keeps
    ["text cut inside", text("hello world"), "\n", 5, { text: " world", hexMode: false }],
    ["text whole but only part of its line ending", text("AT", "\r\n"), "\r\n", 3, { text: "0A", hexMode: true }],
    ["text whole but none of its line ending", text("AT", "\r\n"), "\r\n", 2, { text: "0D 0A", hexMode: true }],
    ["a character cut in two keeps only its unsent bytes", text("aéb"), "\n", 2, { text: "A9 62 0A", hexMode: true }],
    ["a character beyond the basic plane cut after its first byte", text("x😀y", ""), "", 2, { text: "9F 98 80 79", hexMode: true }],
    ["a character beyond the basic plane counts four bytes", text("x😀y"), "\n", 5, { text: "y", hexMode: false }],
    ["a blank rest is kept as bytes, not dropped", text("AT  "), "\n", 2, { text: "20 20 0A", hexMode: true }],
    ["hex bytes", hex("03 0a ff 10"), "\n", 2, { text: "FF 10", hexMode: true }],
  ])("%s", (_name, plan, ending, sent, rest) => {
    expect(unsentRest(plan, sent)).toEqual(rest);
    // Enter on the field as it was left sends exactly the bytes that did not go out.
    expect(wire(planSend(rest.text, rest.hexMode, ending))).toEqual(wire(plan).slice(sent));
  });
});
