// The file sender's figures and its send loop: the file's bytes in chunks of
// the chosen size, one send at a time, with a pause between chunks, until the
// end, the first failure or an abort.

import { errorText } from "../common/errorText";
import { parseLeadingInt } from "../common/storage";
import { timerDelay } from "../common/timerDelay";

export const DEFAULT_CHUNK_SIZE = 64;
export const MAX_CHUNK_SIZE = 65_536;

/** The chunk size of the typed text: 64 when empty, 0 or unreadable, then within 1 … 65,536. */
export function chunkSizeFrom(text: string): number {
  const typed = parseLeadingInt(text);
  const size = typed === null || typed === 0 ? DEFAULT_CHUNK_SIZE : typed;
  return Math.min(Math.max(size, 1), MAX_CHUNK_SIZE);
}

/** The pause of the typed text: 0 when empty or unreadable, never below 0 nor beyond what a timer can wait. */
export function delayFrom(text: string): number {
  return timerDelay(parseLeadingInt(text) ?? 0);
}

export function progressPercent(sent: number, size: number): number {
  return size === 0 ? 0 : Math.round((sent / size) * 100);
}

export interface FileSendSteps {
  /** Sends one chunk; resolves when the port has taken it, rejects with the failure. */
  send: (chunk: number[]) => Promise<unknown>;
  /** Waits between two chunks. */
  wait: (ms: number) => Promise<void>;
  /** Read before every chunk: set by Abort. */
  aborted: () => boolean;
  /** Told the bytes sent so far after every chunk. */
  progress: (sent: number) => void;
}

export type FileSendOutcome = { kind: "complete" } | { kind: "aborted"; sent: number } | { kind: "failed"; error: string };

/**
 * Sends `bytes` in chunks; the chunk in flight and the pause after it finish before an abort takes
 * effect. Complete only when the loop ended without Abort.
 */
export async function sendInChunks(
  bytes: Uint8Array,
  chunkSize: number,
  delayMs: number,
  steps: FileSendSteps,
): Promise<FileSendOutcome> {
  let position = 0;
  try {
    while (position < bytes.length && !steps.aborted()) {
      const end = Math.min(position + chunkSize, bytes.length);
      await steps.send(Array.from(bytes.subarray(position, end)));
      position = end;
      steps.progress(position);
      if (delayMs > 0 && position < bytes.length) await steps.wait(delayMs);
    }
  } catch (failure) {
    return { kind: "failed", error: errorText(failure) };
  }
  // Abort pressed while the last chunk was in flight still counts as an abort: the user stopped it.
  return steps.aborted() ? { kind: "aborted", sent: position } : { kind: "complete" };
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
