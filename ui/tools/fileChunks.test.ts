import { describe, expect, it } from "vitest";
import { chunkSizeFrom, delayFrom, progressPercent, sendInChunks, type FileSendSteps } from "./fileChunks";

describe("typed figures", () => {
  it.each<[string, number]>([
    ["64", 64],
    ["", 64],
    ["0", 64],
    ["abc", 64],
    ["100000", 65_536],
    ["-5", 1],
    ["12.9", 12],
    ["1", 1],
  ])("chunk size %j is %i", (text, size) => {
    expect(chunkSizeFrom(text)).toBe(size);
  });

  it.each<[string, number]>([
    ["10", 10],
    ["", 0],
    ["0", 0],
    ["-3", 0],
    ["x", 0],
    ["20000", 20_000],
    ["99999999999", 2 ** 31 - 1],
  ])("delay %j is %i ms", (text, delay) => {
    expect(delayFrom(text)).toBe(delay);
  });

  it("gives 0 % for an empty file", () => {
    expect(progressPercent(0, 0)).toBe(0);
    expect(progressPercent(64, 150)).toBe(43);
  });
});

describe("sendInChunks", () => {
  // Records every step in order; `failAt` rejects that send, `abortAfterWait` sets Abort during that
  // pause, `abortDuringSend` while that send is in flight.
  function recorder(options: { failAt?: number; abortAfterWait?: number; abortDuringSend?: number } = {}) {
    const log: string[] = [];
    let abort = false;
    let sends = 0;
    let waits = 0;
    const steps: FileSendSteps = {
      send: async (chunk) => {
        sends++;
        if (sends === options.failAt) throw "Port COM3 is not connected";
        if (sends === options.abortDuringSend) abort = true;
        log.push(`send ${chunk.length}`);
      },
      wait: async (ms) => {
        waits++;
        log.push(`wait ${ms}`);
        if (waits === options.abortAfterWait) abort = true;
      },
      aborted: () => abort,
      progress: (sent) => log.push(`at ${sent}`),
    };
    return { log, steps };
  }

  it("sends 150 bytes as 64, 64 and 22 with a pause between chunks only", async () => {
    const { log, steps } = recorder();
    const outcome = await sendInChunks(new Uint8Array(150), 64, 10, steps);
    expect(outcome).toEqual({ kind: "complete" });
    expect(log).toEqual(["send 64", "at 64", "wait 10", "send 64", "at 128", "wait 10", "send 22", "at 150"]);
  });

  it("sends the bytes in order, unchanged", async () => {
    const sent: number[][] = [];
    const bytes = Uint8Array.from([1, 2, 3, 4, 5]);
    await sendInChunks(bytes, 2, 0, { ...recorder().steps, send: async (chunk) => void sent.push(chunk) });
    expect(sent).toEqual([[1, 2], [3, 4], [5]]);
  });

  it("does not pause without a delay, and completes an empty file at once", async () => {
    const { log, steps } = recorder();
    await sendInChunks(new Uint8Array(3), 1, 0, steps);
    expect(log.filter((l) => l.startsWith("wait"))).toEqual([]);
    const empty = recorder();
    expect(await sendInChunks(new Uint8Array(0), 64, 10, empty.steps)).toEqual({ kind: "complete" });
    expect(empty.log).toEqual([]);
  });

  it.each<[string, number, { abortAfterWait?: number; abortDuringSend?: number }, number, string[]]>([
    [
      "stops after the pause in which Abort was pressed",
      5 * 64,
      { abortAfterWait: 2 },
      128,
      ["send 64", "at 64", "wait 10", "send 64", "at 128", "wait 10"],
    ],
    [
      "Abort while the last chunk is in flight is no completion",
      150,
      { abortDuringSend: 3 },
      150,
      ["send 64", "at 64", "wait 10", "send 64", "at 128", "wait 10", "send 22", "at 150"],
    ],
    ["Abort while the only chunk is in flight is no completion", 10, { abortDuringSend: 1 }, 10, ["send 10", "at 10"]],
  ])("%s", async (_name, size, when, sent, log) => {
    const run = recorder(when);
    expect(await sendInChunks(new Uint8Array(size), 64, 10, run.steps)).toEqual({ kind: "aborted", sent });
    expect(run.log).toEqual(log);
  });

  it("ends at the first failed send with its text, keeping what was sent", async () => {
    const { log, steps } = recorder({ failAt: 2 });
    expect(await sendInChunks(new Uint8Array(200), 64, 0, steps)).toEqual({
      kind: "failed",
      error: "Port COM3 is not connected",
    });
    expect(log).toEqual(["send 64", "at 64"]);
  });
});
