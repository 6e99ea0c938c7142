import { useCallback } from "react";
import { SessionPane } from "../../session/pane/SessionPane";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";
import { useSessionStore } from "../../session/store/sessionStore";
import { ErrorBoundary } from "../ErrorBoundary";
import { pop_out_session } from "../popOut";
import { saveToVault } from "../../session/sessionActions";
import { EmptyState } from "./EmptyState";
import { SessionFolderParts } from "./SessionPanels";

export function MainArea() {
  const key = useActiveSessionStore((s) => s.activeSessionKey);
  const held = useSessionStore((s) => key !== null && s.sessions.has(key));
  const popOut = useCallback(() => {
    if (key !== null) pop_out_session(key);
  }, [key]);
  const save = useCallback(() => {
    if (key !== null) saveToVault(key);
  }, [key]);
  if (key === null || !held) {
    return (
      <div className="vx-main-area">
        <EmptyState />
      </div>
    );
  }
  return (
    <div className="vx-main-area">
      {/* One pane for every session: its own choices stay when another tab is shown. */}
      <ErrorBoundary name="Session view" resetKey={key}>
        <SessionFolderParts sessionKey={key}>
          <SessionPane paneId="main-pane" sessionKey={key} onPopOut={popOut} onSaveToVault={save} />
        </SessionFolderParts>
      </ErrorBoundary>
    </div>
  );
}
