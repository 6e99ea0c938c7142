// The variables bar's values for the session a pane shows: recomputed when
// the pane shows another session, the change counter moves or the rules
// change, reading only new lines in between.

import { useMemo, useRef } from "react";
import type { SessionRecord } from "../store/sessionTypes";
import type { ExtractRule } from "./extractRules";
import { createVariableTracker, trackVariables, type LiveVariable } from "./extractVariables";

export function useLiveVariables(sessionKey: string, session: SessionRecord | null, rules: readonly ExtractRule[]): LiveVariable[] {
  const tracker = useRef({ sessionKey, state: createVariableTracker() });
  const version = session?._v;
  return useMemo(() => {
    // Another session starts from a fresh tracker: its lines share nothing with the last one's.
    if (tracker.current.sessionKey !== sessionKey) tracker.current = { sessionKey, state: createVariableTracker() };
    return session === null ? [] : trackVariables(tracker.current.state, session, rules);
    // The record is appended in place: its counter, not the object, tells when it changed.
  }, [sessionKey, session, version, rules]);
}
