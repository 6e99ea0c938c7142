// The local echo of raw mode: the text typed since the last Enter, shown in the echo bar.

import type { RawKey } from "./rawKeyBytes";

/** The echo buffer after one sent key press: Enter empties it. */
export function applyEchoKey(buffer: string, event: RawKey): string {
  if (event.key === "Enter") return "";
  if (event.key === "Backspace") return buffer.slice(0, -1);
  if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) return buffer + event.key;
  return buffer;
}
