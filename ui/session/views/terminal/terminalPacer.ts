// Hands received bytes to the terminal a bounded slice at a time: one slice per animation frame, and
// the next only once the terminal has parsed the last. A burst of data is then parsed across frames
// with the screen redrawn between slices, instead of queueing inside the terminal and being worked
// through in back-to-back parse tasks that hold frames back. Bytes keep their order and none is
// dropped; a backlog makes the slices larger, so the terminal always catches up.

/** The part of the terminal the pacer writes to; `parsed` is called once the data has been parsed. */
export interface PacedTerminal {
  write(data: Uint8Array, parsed?: () => void): void;
}

/** Runs `step` at the next chance to draw; the returned function cancels it. */
export type StepScheduler = (step: () => void) => () => void;

export interface TerminalPacer {
  write(bytes: Uint8Array): void;
  /** Bytes received and not yet handed to the terminal. */
  queuedBytes(): number;
  dispose(): void;
}

/** What one frame hands over when nothing is backed up. */
export const SLICE_BYTES = 16 * 1024;
/** The largest single write: the terminal yields to the page between writes, never inside one. */
export const PIECE_BYTES = 4096;
/** A backlog is handed over within about this many steps. */
const CATCH_UP_STEPS = 4;
/** Animation frames stop while the window is hidden; the data still goes in at this pace. */
const HIDDEN_STEP_MS = 250;

/** The next animation frame, or a timer when no frame comes (a hidden or minimised window). */
export const nextFrame: StepScheduler = (step) => {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    step();
  };
  const frame = requestAnimationFrame(run);
  const timer = setTimeout(run, HIDDEN_STEP_MS);
  return () => {
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
};

export function terminalPacer(terminal: PacedTerminal, schedule: StepScheduler = nextFrame): TerminalPacer {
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
