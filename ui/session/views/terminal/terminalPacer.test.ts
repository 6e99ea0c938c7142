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

/** Steps run only when `frame()` is called. */
function manualFrames() {
  const pending: (() => void)[] = [];
  const schedule: StepScheduler = (step) => {
    pending.push(step);
    return () => pending.splice(pending.indexOf(step) >>> 0, 1);
  };
  return { schedule, frame: () => pending.splice(0).forEach((step) => step()), pending: () => pending.length };
}

function join(parts: Uint8Array[]): Uint8Array {
  const all = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

const filled = (length: number, from = 0) => Uint8Array.from({ length }, (_, i) => (from + i) & 0xff);

describe("the terminal pacer", () => {
  it("writes nothing until a frame, then one bounded slice per frame once the last is parsed", () => {
    const term = fakeTerminal();
    const frames = manualFrames();
    const pacer = terminalPacer(term, frames.schedule);
    pacer.write(filled(SLICE_BYTES * 2, 0));
    pacer.write(filled(100, 7));
    expect(term.writes).toHaveLength(0);

    frames.frame();
    expect(term.bytes()).toHaveLength(SLICE_BYTES);
    expect(term.writes.every((w) => w.length <= PIECE_BYTES)).toBe(true);
    // Not parsed yet: the next frame hands nothing over.
    expect(frames.pending()).toBe(0);
    term.parse();
    frames.frame();
    expect(term.bytes()).toHaveLength(SLICE_BYTES * 2);
    term.parse();
    frames.frame();
    expect(term.bytes()).toEqual(join([filled(SLICE_BYTES * 2, 0), filled(100, 7)]));
    expect(pacer.queuedBytes()).toBe(0);
    term.parse();
    expect(frames.pending()).toBe(0);
  });

  it("keeps every byte in order across pieces of any size, and catches up on a backlog", () => {
    const term = fakeTerminal();
    const frames = manualFrames();
    const pacer = terminalPacer(term, frames.schedule);
    const sizes = [1, PIECE_BYTES - 1, PIECE_BYTES + 1, 3, SLICE_BYTES * 40 + 5, 2, 0, 9000];
    const written = sizes.map((size, i) => filled(size, i * 13));
    for (const bytes of written) pacer.write(bytes);
    let frameCount = 0;
    while (pacer.queuedBytes() > 0) {
      frames.frame();
      term.parse();
      frameCount++;
    }
    // Compared as one buffer: a deep comparison of this many elements is slow.
    expect(Buffer.from(term.bytes()).equals(join(written))).toBe(true);
    // A backlog of 40 slices is handed over in far fewer frames than one slice per frame would take.
    expect(frameCount).toBeLessThan(25);
    expect(term.writes.every((w) => w.length > 0 && w.length <= PIECE_BYTES)).toBe(true);
  });

  it("writes nothing more and cancels its frame once disposed", () => {
    const term = fakeTerminal();
    const frames = manualFrames();
    const pacer = terminalPacer(term, frames.schedule);
    pacer.write(filled(10));
    expect(frames.pending()).toBe(1);
    pacer.dispose();
    expect(frames.pending()).toBe(0);
    pacer.write(filled(10));
    frames.frame();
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
