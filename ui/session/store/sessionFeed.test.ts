import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ChunkQueue, startFoldClock, type FoldClock } from "./sessionFeed";
import type { DataBatchItem } from "./sessionTypes";

let frames: Map<number, FrameRequestCallback>;
let nextFrameId: number;
let folds: string[][];
let queue: ChunkQueue;
let clock: FoldClock;

const FRAME_MS = 1000 / 60;
/** Runs the frame callbacks waiting at `time`, as the browser does once a frame. */
const runFrame = (time: number) => {
  const due = [...frames.values()];
  frames.clear();
  for (const callback of due) callback(time);
};
const receive = (data: string) => {
  queue.push({ port: "A", data, bytes: new Uint8Array(0), ts: 1, seq: 1, line: null, recording: 0 });
  clock.wake();
};

beforeEach(() => {
  vi.useFakeTimers();
  frames = new Map();
  nextFrameId = 1;
  folds = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
    frames.set(nextFrameId, callback);
    return nextFrameId++;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
  queue = new ChunkQueue();
  clock = startFoldClock(queue, (items: DataBatchItem[]) => folds.push(items.map((item) => item.data)));
});

afterEach(() => {
  clock.stop();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("startFoldClock", () => {
  it("folds at the first frame after data comes, then at most once an interval, on the frame clock", () => {
    expect(frames.size).toBe(0);
    receive("one");
    runFrame(100);
    expect(folds).toEqual([["one"]]);
    receive("two");
    runFrame(100 + FRAME_MS);
    expect(folds).toHaveLength(1);
    receive("three");
    runFrame(100 + 2 * FRAME_MS);
    expect(folds).toEqual([["one"], ["two", "three"]]);
    expect(frames.size).toBe(0);
  });

  it("asks for no frame and sets no timer while the queue is empty", () => {
    clock.wake();
    expect(frames.size).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
    receive("one");
    runFrame(100);
    expect(frames.size).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("folds by its timer two intervals after the data came when no frame comes (a hidden window)", () => {
    receive("one");
    receive("two");
    vi.advanceTimersByTime(65);
    expect(folds).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(folds).toEqual([["one", "two"]]);
    expect(frames.size).toBe(0);
  });

  it("keeps what is queued after it is stopped", () => {
    receive("one");
    clock.stop();
    runFrame(100);
    vi.advanceTimersByTime(1000);
    expect(folds).toHaveLength(0);
    expect(queue.size).toBe(1);
  });
});
