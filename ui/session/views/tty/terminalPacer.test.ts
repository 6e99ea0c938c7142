import { describe, expect, it } from "vitest";
import { PIECE_BYTES, SLICE_BYTES, terminalPacer, type StepScheduler } from "./terminalPacer";

/** A terminal that records each write and parses only when told to. */
function fakeTerminal() {
  const writes: Uint8Array[] = [];
  const waiting: (() => void)[] = [];
  return {
    writes,
    write(data: Uint8Array, parsed?: () => void) {
      writes.push(data);
      if (parsed) waiting.push(parsed);
    },
    /** Finishes parsing everything written so far. */
    parse() {
      for (const parsed of waiting.splice(0)) parsed();
    },
    bytes: () => join(writes),
  };
}

/** Steps run only when `step()` is called. */
function manualSteps() {
  const pending: (() => void)[] = [];
  const schedule: StepScheduler = (step) => {
    pending.push(step);
    return () => pending.splice(pending.indexOf(step) >>> 0, 1);
  };
  return { schedule, step: () => pending.splice(0).forEach((step) => step()), pending: () => pending.length };
}

/** Compared as one buffer, since a deep comparison of this many elements is slow. */
function join(parts: Uint8Array[]): Buffer {
  const all = Buffer.alloc(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

const filled = (length: number, from = 0) => Uint8Array.from({ length }, (_, i) => (from + i) & 0xff);

describe("the terminal pacer", () => {
  it("writes nothing until its step, then one bounded slice per step once the last is parsed", () => {
    const term = fakeTerminal();
    const steps = manualSteps();
    const pacer = terminalPacer(term, steps.schedule);
    pacer.write(filled(SLICE_BYTES * 2, 0));
    pacer.write(filled(100, 7));
    expect(term.writes).toHaveLength(0);

    steps.step();
    expect(term.bytes()).toHaveLength(SLICE_BYTES);
    expect(term.writes.every((w) => w.length <= PIECE_BYTES)).toBe(true);
    // Not parsed yet: no next step.
    expect(steps.pending()).toBe(0);
    term.parse();
    steps.step();
    expect(term.bytes()).toHaveLength(SLICE_BYTES * 2);
    term.parse();
    steps.step();
    expect(term.bytes().equals(join([filled(SLICE_BYTES * 2, 0), filled(100, 7)]))).toBe(true);
    expect(pacer.queuedBytes()).toBe(0);
    term.parse();
    expect(steps.pending()).toBe(0);
  });

  it("keeps every byte in order across pieces of any size, and catches up on a backlog", () => {
    const term = fakeTerminal();
    const steps = manualSteps();
    const pacer = terminalPacer(term, steps.schedule);
    const sizes = [1, PIECE_BYTES - 1, PIECE_BYTES + 1, 3, SLICE_BYTES * 40 + 5, 2, 0, 9000];
    const written = sizes.map((size, i) => filled(size, i * 13));
    for (const bytes of written) pacer.write(bytes);
    let stepCount = 0;
    while (pacer.queuedBytes() > 0) {
      steps.step();
      term.parse();
      stepCount++;
    }
    expect(term.bytes().equals(join(written))).toBe(true);
    // A backlog of 40 slices is handed over in far fewer steps than one slice per step would take.
    expect(stepCount).toBeLessThan(25);
    expect(term.writes.every((w) => w.length > 0 && w.length <= PIECE_BYTES)).toBe(true);
  });

  it("writes nothing more and cancels its step once disposed", () => {
    const term = fakeTerminal();
    const steps = manualSteps();
    const pacer = terminalPacer(term, steps.schedule);
    pacer.write(filled(10));
    expect(steps.pending()).toBe(1);
    pacer.dispose();
    expect(steps.pending()).toBe(0);
    pacer.write(filled(10));
    steps.step();
    term.parse();
    expect(term.writes).toHaveLength(0);
    expect(pacer.queuedBytes()).toBe(0);
  });
});

describe("the pacer's default step", () => {
  it("runs after the current task's writes, as one slice, and not once cancelled", async () => {
    const term = fakeTerminal();
    const pacer = terminalPacer(term);
    pacer.write(filled(3));
    pacer.write(filled(2, 3));
    expect(term.writes).toHaveLength(0);
    await Promise.resolve();
    expect(term.writes.map((w) => [...w])).toEqual([[0, 1, 2], [3, 4]]);

    pacer.write(filled(1));
    term.parse();
    pacer.dispose();
    await Promise.resolve();
    expect(term.writes).toHaveLength(2);
  });
});
