// A session's record for a view that draws it: a fold (every 33 ms) is drawn at the next animation
// frame, so several folds between two frames cost one render, and a hidden window, where frames stop,
// renders nothing until it is shown again. Other changes (another session shown, a status) read the
// store as it is whenever the view renders for them.

import { useCallback, useSyncExternalStore } from "react";
import { recordOf, useSessionStore } from "./sessionStore";
import type { SessionRecord } from "./sessionTypes";

export function useFramedRecord(key: string | null): SessionRecord | undefined {
  const subscribe = useCallback(
    (changed: () => void) => {
      let frame = 0;
      const stop = useSessionStore.subscribe((state, before) => {
        if (frame !== 0 || key === null) return;
        if (recordOf(state.sessions, key) === recordOf(before.sessions, key)) return;
        frame = requestAnimationFrame(() => {
          frame = 0;
          changed();
        });
      });
      return () => {
        stop();
        cancelAnimationFrame(frame);
      };
    },
    [key],
  );
  const read = () => (key === null ? undefined : recordOf(useSessionStore.getState().sessions, key));
  return useSyncExternalStore(subscribe, read);
}
