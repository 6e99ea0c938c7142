import { useShallow } from "zustand/react/shallow";
import { startSessionLogging, stopSessionLogging } from "../connectionControls";
import { SessionPane } from "../../session/pane/SessionPane";
import { useSessionStore } from "../../session/store/sessionStore";
import { useFramedRecord } from "../../session/store/useFramedRecord";
import { ErrorBoundary } from "../ErrorBoundary";
import { pop_out_session } from "../popOut";
import { openSaveToVault } from "../recordingActions";
import { useShellStore } from "../shellStore";
import { EmptyState } from "./EmptyState";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";
import { useLineComments } from "../../vault/useLineComments";
import { SessionPanels } from "./SessionPanels";

const sessionActions = () => useSessionStore.getState();

export function MainArea() {
  const key = useActiveSessionStore((s) => s.activeSessionKey);
  // The record object is replaced on every change, so this re-renders both when the shown
  // session changes and when its lines do (two recordings may carry the same change counter),
  // at most once per animation frame.
  const session = useFramedRecord(key);
  const shown = useActiveSessionStore(
    useShallow((s) => ({
      loggingFolder: key === null ? undefined : s.sessionFoldersByPort[key],
      lastLoggingFolder: key === null ? undefined : s.lastLoggingFolderByPort[key],
      recordingError: key === null ? undefined : s.recordingErrorByPort[key],
      showNotes: s.showNotes,
      showComments: s.showComments,
      toggleNotes: s.toggleNotes,
      toggleComments: s.toggleComments,
      setPlotChannels: s.setPlotChannels,
    })),
  );
  const setError = useShellStore((s) => s.setError);
  const folder = key === null || !session ? null : session.status === "historical" ? key : (shown.loggingFolder ?? null);
  const lineComments = useLineComments(folder);
  if (key === null || !session) {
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
        <SessionPane
          paneId="main-pane"
          sessionKey={key}
          session={session}
          rawChunks={session.rawChunks}
          sessionFolderPath={folder}
          isLogging={shown.loggingFolder !== undefined}
          lastLoggingFolder={shown.lastLoggingFolder ?? null}
          recordingError={shown.recordingError ?? null}
          onClearBuffer={(k) => sessionActions().clearBuffer(k)}
          onAppendTx={(k, text, ts, written) => sessionActions().appendTx(k, text, ts, written)}
          onError={(text) => setError(text)}
          onStartLogging={(folder) => void startSessionLogging(key, folder)}
          onStopLogging={() => void stopSessionLogging(key)}
          onSaveToVault={() => openSaveToVault(key)}
          onPopOut={() => pop_out_session(key)}
          showNotes={shown.showNotes}
          showComments={shown.showComments}
          onNotesToggle={shown.toggleNotes}
          onCommentsToggle={shown.toggleComments}
          onPlotDataChange={shown.setPlotChannels}
          commentsByLine={folder === null ? undefined : lineComments.byLine}
          onLineContextMenu={folder === null ? undefined : lineComments.openMenu}
          renderPanels={(jump) => (
            <SessionPanels
              folder={folder}
              showNotes={shown.showNotes}
              showComments={shown.showComments}
              lineComments={lineComments}
              onJump={jump}
            />
          )}
        />
      </ErrorBoundary>
    </div>
  );
}
