// Where the terminal's received bytes come from. The view writes only what arrives while it is open,
// taken from the session's raw chunks in the sessions store (the one road of received data), so the
// terminal needs no subscription of its own to "serial-data".

import { chunksSince } from "../../bytes";
import { recordOf, useSessionStore } from "../../store/sessionStore";
import type { SessionRecord } from "../../store/sessionTypes";

/** Starts handing received bytes to `write`; resolves to the function that stops it. */
export type TerminalFeed = (write: (bytes: Uint8Array) => void) => Promise<() => void> | (() => void);

/** The received bytes of each chunk the record gained since `drawn` chunks, in order. */
export function receivedSince(record: Pick<SessionRecord, "rawChunks" | "chunkCount">, drawn: number): Uint8Array[] {
  const parts: Uint8Array[] = [];
  for (const chunk of chunksSince(record, drawn)) {
    // Sends echoed into the session are not the device's output.
    if (chunk.direction !== "rx") continue;
    // The chunk's bytes, never its text: invalid UTF-8 must reach the screen as sent.
    if (chunk.bytes.length > 0) parts.push(chunk.bytes);
  }
  return parts;
}

/**
 * Received bytes of the session `sessionKey()` names when the store changes; chunks that were there
 * when the feed started are not replayed.
 */
export function sessionChunkFeed(sessionKey: () => string | null): TerminalFeed {
  return (write) => {
    const current = () => {
      const key = sessionKey();
      return key === null ? undefined : recordOf(useSessionStore.getState().sessions, key);
    };
    let drawn = current()?.chunkCount ?? 0;
    // Every store change is seen, so a cleared buffer (the count back to 0) is noticed before new chunks.
    return useSessionStore.subscribe(() => {
      const record = current();
      if (!record || record.chunkCount === drawn) return;
      const parts = receivedSince(record, drawn);
      drawn = record.chunkCount;
      // Chunk by chunk, not joined: the terminal yields to the page between writes, never inside one.
      for (const bytes of parts) write(bytes);
    });
  };
}
