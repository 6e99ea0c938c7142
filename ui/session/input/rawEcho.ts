// The local echo of raw mode: the text typed since the last Enter.

import type { RawKey } from "./rawKeyBytes";

export interface EchoStep {
  buffer: string;
  /** The text to add as a transmit line, when Enter ends a non-empty buffer. */
  line?: string;
}

/** The echo buffer after one sent key press. */
export function applyEchoKey(buffer: string, event: RawKey): EchoStep {
  if (event.key === "Enter") return buffer === "" ? { buffer } : { buffer: "", line: buffer };
  if (event.key === "Backspace") return { buffer: buffer.slice(0, -1) };
  if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
    return { buffer: buffer + event.key };
  }
  return { buffer };
}

export interface EchoBytesStep {
  /** The bytes written since the last Enter, this key's included. */
  pending: number[];
  /** At Enter: every byte written for the line, its line ending last; the echo line's chunk. */
  line?: number[];
}

/**
 * The bytes behind the echo after one key press: what was actually written (`written`, null when the
 * write failed) since the last Enter, so the echo line's chunk holds them and not the typed text.
 */
export function applyEchoBytes(pending: readonly number[], event: RawKey, written: readonly number[] | null): EchoBytesStep {
  const all = written === null ? [...pending] : [...pending, ...written];
  return event.key === "Enter" ? { pending: [], line: all } : { pending: all };
}
