import { useShallow } from "zustand/react/shallow";
import { startSessionLogging, stopSessionLogging } from "../../session/connectionControls";
import { SessionPane } from "../../session/SessionPane";
import { recordOf, useSessionStore } from "../../session/sessionStore";
import { ErrorBoundary } from "../ErrorBoundary";
import { pop_out_session } from "../popOut";
import { useShellStore } from "../shellStore";
import { EmptyState } from "./EmptyState";

const sessionActions = () => useSessionStore.getState();

export function MainArea() {
  const key = useShellStore((s) => s.activeSessionKey);
  // The record object is replaced on every change, so this re-renders both when the shown
  // session changes and when its lines do (two recordings may carry the same change counter).
  const session = useSessionStore((s) => (key === null ? undefined : recordOf(s.sessions, key)));
  const shell = useShellStore(
    useShallow((s) => ({
      loggingFolder: key === null ? undefined : s.sessionFoldersByPort[key],
      lastLoggingFolder: key === null ? undefined : s.lastLoggingFolderByPort[key],
      recordingError: key === null ? undefined : s.recordingErrorByPort[key],
      showNotes: s.showNotes,
      showComments: s.showComments,
      patch: s.patch,
      setError: s.setError,
    })),
  );
  if (key === null || !session) {
    return (
      <div className="vx-main-area">
        <EmptyState />
      </div>
    );
  }
  const historical = session.status === "historical";
  return (
    <div className="vx-main-area">
      {/* One pane for every session: its own choices stay when another tab is shown. */}
      <ErrorBoundary name="Session view" resetKey={key}>
        <SessionPane
          paneId="main-pane"
          sessionKey={key}
          session={session}
          rawChunks={session.rawChunks}
          sessionFolderPath={historical ? key : (shell.loggingFolder ?? null)}
          isLogging={shell.loggingFolder !== undefined}
          lastLoggingFolder={shell.lastLoggingFolder ?? null}
          recordingError={shell.recordingError ?? null}
          onClearBuffer={(k) => sessionActions().clearBuffer(k)}
          onAppendTx={(k, text, ts) => sessionActions().appendTx(k, text, ts)}
          onError={(text) => shell.setError(text)}
          onStartLogging={(folder) => void startSessionLogging(key, folder)}
          onStopLogging={() => void stopSessionLogging(key)}
          onPopOut={() => pop_out_session(key)}
          showNotes={shell.showNotes}
          showComments={shell.showComments}
          onNotesToggle={() => shell.patch({ showNotes: !shell.showNotes })}
          onCommentsToggle={() => shell.patch({ showComments: !shell.showComments })}
          onPlotDataChange={(channels) => shell.patch({ plotChannels: channels })}
        />
      </ErrorBoundary>
    </div>
  );
}
