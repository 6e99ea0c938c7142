// Hands received bytes to the terminal in bounded slices, the next only once the terminal has parsed
// the last (flow control through the write callback). The terminal then never holds more than one
// slice, however fast data comes or however long the page is hidden and its timers slowed: the rest
// waits here, where nothing is ever refused. Writes are at most PIECE_BYTES, so the terminal's own
// time budget per parse task holds. Bytes keep their order and none is dropped; a backlog makes the
// slices larger, so the terminal always catches up.
//
// Slices are not tied to animation frames: the session store folds received data every 33 ms, and
// handing each fold over whole lets the terminal draw it once; smaller slices per frame made it draw
// more often for the same data and measured slower.

/** The part of the terminal the pacer writes to; `parsed` is called once the data has been parsed. */
export interface PacedTerminal {
  write(data: Uint8Array, parsed?: () => void): void;
}

/** Runs `step` soon, never inside the call; the returned function cancels it. */
export type StepScheduler = (step: () => void) => () => void;

export interface TerminalPacer {
  write(bytes: Uint8Array): void;
  /** Bytes received and not yet handed to the terminal. */
  queuedBytes(): number;
  dispose(): void;
}

/** What one slice holds when nothing is backed up: two of the session store's folds at 1 MB/s. */
export const SLICE_BYTES = 64 * 1024;
/** The largest single write: the terminal yields to the page between writes, never inside one. */
export const PIECE_BYTES = 4096;
/** A backlog is handed over within about this many steps. */
const CATCH_UP_STEPS = 4;
/** After the current task's other work, so the chunks of one store change go out as one slice. */
export const soon: StepScheduler = (step) => {
  let cancelled = false;
  queueMicrotask(() => {
    if (!cancelled) step();
  });
  return () => {
    cancelled = true;
  };
};

export function terminalPacer(terminal: PacedTerminal, schedule: StepScheduler = soon): TerminalPacer {
  const queue: Uint8Array[] = [];
  let head = 0;
  let queued = 0;
  let parsing = false;
  let disposed = false;
  let cancelStep: (() => void) | null = null;

  const takePiece = (limit: number): Uint8Array => {
    const first = queue[head] as Uint8Array;
    if (first.length <= limit) {
      head++;
      return first;
    }
    queue[head] = first.subarray(limit);
    return first.subarray(0, limit);
  };

  const step = () => {
    cancelStep = null;
    let budget = Math.max(SLICE_BYTES, Math.ceil(queued / CATCH_UP_STEPS));
    const pieces: Uint8Array[] = [];
    while (budget > 0 && head < queue.length) {
      const piece = takePiece(Math.min(budget, PIECE_BYTES));
      pieces.push(piece);
      budget -= piece.length;
      queued -= piece.length;
    }
    if (head === queue.length) {
      queue.length = 0;
      head = 0;
    } else if (head > 1024) {
      queue.splice(0, head);
      head = 0;
    }
    if (pieces.length === 0) return;
    parsing = true;
    const last = pieces.length - 1;
    pieces.forEach((piece, i) => terminal.write(piece, i === last ? parsed : undefined));
  };

  const parsed = () => {
    parsing = false;
    requestStep();
  };

  const requestStep = () => {
    if (disposed || parsing || cancelStep !== null || queued === 0) return;
    cancelStep = schedule(step);
  };

  return {
    write(bytes) {
      if (disposed || bytes.length === 0) return;
      queue.push(bytes);
      queued += bytes.length;
      requestStep();
    },
    queuedBytes: () => queued,
    dispose() {
      disposed = true;
      cancelStep?.();
      cancelStep = null;
      queue.length = 0;
      head = 0;
      queued = 0;
    },
  };
}
