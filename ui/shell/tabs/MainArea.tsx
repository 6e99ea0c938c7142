import { recordOf, useSessionStore } from "../../session/sessionStore";
import { ErrorBoundary } from "../ErrorBoundary";
import { PanePlaceholder } from "../PanePlaceholder";
import { pop_out_session } from "../popOut";
import { useShellStore } from "../shellStore";
import { EmptyState } from "./EmptyState";

export function MainArea() {
  const key = useShellStore((s) => s.activeSessionKey);
  // The record object is replaced on every change, so this re-renders both when the shown
  // session changes and when its lines do (two recordings may carry the same change counter).
  const session = useSessionStore((s) => (key === null ? undefined : recordOf(s.sessions, key)));
  return (
    <div className="vx-main-area">
      {key !== null && session ? (
        <ErrorBoundary name="Session view" resetKey={key}>
          <PanePlaceholder session={session} onPopOut={() => pop_out_session(key)} />
        </ErrorBoundary>
      ) : (
        <EmptyState />
      )}
    </div>
  );
}
