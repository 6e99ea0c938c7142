import { useMemo } from "react";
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
import { useSessionPanels } from "./SessionPanels";

const sessionActions = () => useSessionStore.getState();

function paneActions(key: string, setError: (text: string) => void) {
  return {
    onClearBuffer: (k: string) => sessionActions().clearBuffer(k),
    onAppendTx: (k: string, text: string, ts: number, written: ArrayLike<number>) =>
      sessionActions().appendTx(k, text, ts, written),
    onError: (text: string) => setError(text),
    onStartLogging: (folder: string) => void startSessionLogging(key, folder),
    onStopLogging: () => void stopSessionLogging(key),
    onSaveToVault: () => openSaveToVault(key),
    onPopOut: () => pop_out_session(key),
  };
}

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
  const lineComments = useLineComments(folder, session?.lines, session?._v);
  // The pane is drawn again with every fold of new lines; what it hands on unchanged keeps its identity
  // so that the parts drawn from it (header, recording bar, panels, console rows) are left as they are.
  const actions = useMemo(() => paneActions(key ?? "", setError), [key, setError]);
  const { showNotes, showComments } = shown;
  const renderPanels = useSessionPanels(folder, showNotes, showComments, lineComments);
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
          onClearBuffer={actions.onClearBuffer}
          onAppendTx={actions.onAppendTx}
          onError={actions.onError}
          onStartLogging={actions.onStartLogging}
          onStopLogging={actions.onStopLogging}
          onSaveToVault={actions.onSaveToVault}
          onPopOut={actions.onPopOut}
          showNotes={showNotes}
          showComments={showComments}
          onNotesToggle={shown.toggleNotes}
          onCommentsToggle={shown.toggleComments}
          onPlotDataChange={shown.setPlotChannels}
          commentsByLine={folder === null ? undefined : lineComments.byLine}
          onLineContextMenu={folder === null ? undefined : lineComments.openMenu}
          renderPanels={renderPanels}
        />
      </ErrorBoundary>
    </div>
  );
}
