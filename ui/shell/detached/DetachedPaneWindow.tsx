import { useEffect, useState } from "react";
import { init_vault, start_logging, stop_logging } from "../../bindings/commands";
import { logo_alt_text, logo_dark_theme } from "../../bindings/logos";
import { startSessionFeed } from "../../session/store/sessionFeed";
import { useSessionStore } from "../../session/store/sessionStore";
import { useFramedRecord } from "../../session/store/useFramedRecord";
import type { SessionRecord } from "../../session/store/sessionTypes";
import { formatLineSettings } from "../../common/format";
import { display_port_name, PRODUCT_NAME } from "../constants";
import { ErrorBoundary } from "../ErrorBoundary";
import { errorText } from "../../common/errorText";
import { defaultVaultPath } from "../facilities";
import type { PaneSnapshot } from "../paneSnapshot";
import { SessionPane } from "../../session/pane/SessionPane";
import { useLineComments } from "../../vault/useLineComments";
import { useSessionPanels } from "../tabs/SessionPanels";
import { detachedStart } from "./handover";

function statusClass(record: SessionRecord | null): string {
  if (!record) return "vx-head-dot";
  if (record.status === "waiting") return "vx-head-dot vx-head-dot-waiting vx-pulse";
  if (record.status === "connected") return "vx-head-dot vx-head-dot-connected";
  return "vx-head-dot vx-head-dot-other";
}

export function DetachedPaneWindow({ sessionKey, handover }: { sessionKey: string; handover: PaneSnapshot | null }) {
  // The window's one session lives in its sessions store, put there before the first draw.
  const [start] = useState(() => {
    const first = detachedStart(sessionKey, handover, Date.now());
    useSessionStore.getState().putSession(sessionKey, first.record);
    return first;
  });
  const record = useFramedRecord(sessionKey) ?? start.record;
  const [folder, setFolder] = useState(start.sessionFolderPath);
  const [isLogging, setLogging] = useState(start.isLogging);
  const [lastFolder, setLastFolder] = useState(start.lastLoggingFolder);
  const [error, setError] = useState<string | null>(null);
  const [recordingError, setRecordingError] = useState<string | null>(null);

  useEffect(() => {
    document.title = `${display_port_name(sessionKey)} — ${PRODUCT_NAME}`;
  }, [sessionKey]);

  useEffect(() => {
    defaultVaultPath()
      .then((path) => init_vault(path))
      .catch(() => undefined);
    return startSessionFeed({
      onlySession: sessionKey,
      onError: setError,
      onRecordingError: (port, failure) => {
        setRecordingError(failure);
        setError(`${port}: recording write failed: ${failure}`);
      },
    });
  }, [sessionKey]);

  const [showNotes, setShowNotes] = useState(false);
  const [showComments, setShowComments] = useState(false);
  const lineComments = useLineComments(folder, record.lines, record._v);
  const renderPanels = useSessionPanels(folder, showNotes, showComments, lineComments);
  const callbacks = {
    onAppendTx: (key: string, text: string, ts: number, written: ArrayLike<number>) =>
      useSessionStore.getState().appendTx(key, text, ts, written),
    onClearBuffer: () => useSessionStore.getState().clearBuffer(sessionKey),
    onStartLogging: async (target: string) => {
      try {
        await start_logging(sessionKey, target);
        setFolder(target);
        setLastFolder(target);
        setLogging(true);
        setRecordingError(null);
      } catch (failure) {
        setError(errorText(failure));
      }
    },
    onStopLogging: async () => {
      await stop_logging(sessionKey).catch(() => undefined);
      setLogging(false);
      setRecordingError(null);
    },
  };

  return (
    <div className="vx-app vx-detached">
      <header className="vx-detached-header">
        <img src={logo_dark_theme} alt={logo_alt_text} height={18} />
        <span className="vx-ink3">/</span>
        <span className={statusClass(record)} data-status={record.status} />
        <span className="vx-mono">{display_port_name(sessionKey)}</span>
        {record.baudRate !== 0 && <span className="vx-mono vx-ink3">{formatLineSettings(record)}</span>}
        <span className="vx-flex" />
        <i className="vx-ink3">Detached window</i>
      </header>
      {error !== null && (
        <div className="vx-error-bar" role="alert">
          <span className="vx-error-text">{error}</span>
          <button type="button" className="vx-error-close" title="Dismiss" onClick={() => setError(null)}>
            ✕
          </button>
        </div>
      )}
      <div className="vx-main-area">
        <ErrorBoundary name="Session view">
          <SessionPane
            paneId="detached"
            sessionKey={sessionKey}
            session={record}
            rawChunks={record.rawChunks}
            sessionFolderPath={folder}
            isLogging={isLogging}
            lastLoggingFolder={lastFolder}
            recordingError={recordingError}
            onClearBuffer={callbacks.onClearBuffer}
            onAppendTx={callbacks.onAppendTx}
            onError={(text) => setError(text)}
            onStartLogging={(target) => void callbacks.onStartLogging(target)}
            onStopLogging={() => void callbacks.onStopLogging()}
            showNotes={showNotes}
            showComments={showComments}
            onNotesToggle={() => setShowNotes((v) => !v)}
            onCommentsToggle={() => setShowComments((v) => !v)}
            commentsByLine={folder === null ? undefined : lineComments.byLine}
            onLineContextMenu={folder === null ? undefined : lineComments.openMenu}
            renderPanels={renderPanels}
          />
        </ErrorBoundary>
      </div>
    </div>
  );
}
