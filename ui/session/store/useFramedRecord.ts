// A session's record for a view that draws it: a fold (every 33 ms) is drawn at the next animation
// frame, or in the frame that took it (see `drawFramedViewsAfter`), so several folds between two frames
// cost one render, and a hidden window, where frames stop, renders nothing until it is shown again.
// Every view waiting for the same frame is told in one callback, so the page commits once per fold,
// not once per view. Other changes (another session shown, a status) read the store as it is whenever
// the view renders for them.

import { useCallback, useSyncExternalStore } from "react";
import { recordOf, useSessionStore } from "./sessionStore";
import type { SessionRecord } from "./sessionTypes";

const waiting = new Set<() => void>();
let frame = 0;

function tellWaiting(): void {
  const due = [...waiting];
  waiting.clear();
  for (const tell of due) tell();
}

// Set while a fold that is drawn at once changes the store: its views are told right after, so no
// frame is asked for them.
let drawingNow = false;

function tellAtNextFrame(changed: () => void): void {
  waiting.add(changed);
  if (frame !== 0 || drawingNow) return;
  frame = requestAnimationFrame(() => {
    frame = 0;
    tellWaiting();
  });
}

/**
 * Makes `change` to the store and tells the views waiting for a frame at once: called inside an
 * animation frame callback with a fold, so the fold is drawn in that frame rather than the next, and
 * no later frame is asked for it.
 */
export function drawFramedViewsAfter(change: () => void): void {
  drawingNow = true;
  try {
    change();
  } finally {
    drawingNow = false;
  }
  drawFramedViewsNow();
}

/** Tells the views waiting for a frame at once. */
export function drawFramedViewsNow(): void {
  if (frame !== 0) {
    cancelAnimationFrame(frame);
    frame = 0;
  }
  tellWaiting();
}

export function useFramedRecord(key: string | null): SessionRecord | undefined {
  const subscribe = useCallback(
    (changed: () => void) => {
      const stop = useSessionStore.subscribe((state, before) => {
        if (key === null) return;
        if (recordOf(state.sessions, key) === recordOf(before.sessions, key)) return;
        tellAtNextFrame(changed);
      });
      return () => {
        stop();
        waiting.delete(changed);
        if (waiting.size === 0 && frame !== 0) {
          cancelAnimationFrame(frame);
          frame = 0;
        }
      };
    },
    [key],
  );
  const read = () => (key === null ? undefined : recordOf(useSessionStore.getState().sessions, key));
  return useSyncExternalStore(subscribe, read);
}
