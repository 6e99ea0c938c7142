// Received chunks of a session this window is about to show. The native side streams a port's data as
// soon as it opens, and a page that starts beside open ports hears their data before it knows them; a
// fold drops a chunk that has no record to go to, so until the record is made, the session's chunks
// are kept back here in arrival order and handed to whoever makes the record.
import type { DataBatchItem } from "./sessionTypes";

/** Chunks kept back, by session key; a key is here while its session is awaited. */
const kept = new Map<string, DataBatchItem[]>();
/** Keys awaited by name, as opposed to kept only while every unknown port is awaited. */
const named = new Set<string>();
let everyPort = 0;

/** Keeps back the chunks of `key` that come while the window has no record for it. */
export function awaitChunks(key: string): void {
  named.add(key);
  if (!kept.has(key)) kept.set(key, []);
}

/**
 * Keeps back the chunks of every port without a record (a starting page that has not yet heard which
 * sessions the program holds); the answer ends that, dropping what was kept of ports not awaited by name.
 */
export function awaitEveryPort(): () => void {
  everyPort += 1;
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    everyPort -= 1;
    if (everyPort > 0) return;
    for (const key of [...kept.keys()]) if (!named.has(key)) kept.delete(key);
  };
}

/** Ends awaiting `key` and answers the chunks kept back for it, oldest first. */
export function takeAwaitedChunks(key: string): DataBatchItem[] {
  const taken = kept.get(key) ?? [];
  named.delete(key);
  kept.delete(key);
  return taken;
}

/**
 * Keeps `item` back when its session is awaited and has no record yet (answering true); answers false
 * for a chunk to be queued for the fold as usual. Chunks are kept as they come, not at the fold, so a
 * record made from what was kept here is followed in the queue only by chunks that came after it.
 */
export function keepsBack(item: DataBatchItem, hasRecord: (key: string) => boolean): boolean {
  if (kept.size === 0 && everyPort === 0) return false;
  const key = item.portName;
  const waiting = kept.get(key);
  if (hasRecord(key) || (waiting === undefined && everyPort === 0)) return false;
  if (waiting !== undefined) waiting.push(item);
  else kept.set(key, [item]);
  return true;
}

/** Forgets every awaited session (between tests). */
export function resetAwaitedChunks(): void {
  kept.clear();
  named.clear();
  everyPort = 0;
}
