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
