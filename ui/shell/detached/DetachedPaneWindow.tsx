import { useEffect, useRef, useState } from "react";
import { init_vault, start_logging, stop_logging } from "../../bindings/commands";
import {
  on_recording_error,
  on_serial_data,
  on_serial_disconnected,
  on_serial_error,
  on_serial_reconnected,
} from "../../bindings/events";
import { logo_alt_text, logo_dark_theme } from "../../bindings/logos";
import { appendTxTo, clearedRecord, foldDataBatch } from "../../session/sessionStore";
import type { SessionRecord } from "../../session/sessionTypes";
import { ChunkQueue, startFlushTimer } from "../chunkQueue";
import { display_port_name, frame_text, PRODUCT_NAME } from "../constants";
import { ErrorBoundary } from "../ErrorBoundary";
import { errorText } from "../errorText";
import { defaultVaultPath } from "../facilities";
import type { PaneSnapshot } from "../paneSnapshot";
import { SessionPane } from "../../session/SessionPane";
import { detachedStart } from "./handover";

function statusClass(record: SessionRecord | null): string {
  if (!record) return "vx-head-dot";
  if (record.status === "waiting") return "vx-head-dot vx-head-dot-waiting vx-pulse";
  if (record.status === "connected") return "vx-head-dot vx-head-dot-connected";
  return "vx-head-dot vx-head-dot-other";
}

export function DetachedPaneWindow({ sessionKey, handover }: { sessionKey: string; handover: PaneSnapshot | null }) {
  const [start] = useState(() => detachedStart(sessionKey, handover, Date.now()));
  const [record, setRecord] = useState<SessionRecord>(start.record);
  const [folder, setFolder] = useState(start.sessionFolderPath);
  const [isLogging, setLogging] = useState(start.isLogging);
  const [lastFolder, setLastFolder] = useState(start.lastLoggingFolder);
  const [error, setError] = useState<string | null>(null);
  const [recordingError, setRecordingError] = useState<string | null>(null);
  const recordRef = useRef(record);
  recordRef.current = record;

  useEffect(() => {
    document.title = `${display_port_name(sessionKey)} — ${PRODUCT_NAME}`;
  }, [sessionKey]);

  useEffect(() => {
    let gone = false;
    const stops: Array<() => void> = [];
    const keep = (p: Promise<() => void>) =>
      p.then((un) => (gone ? un() : stops.push(un))).catch((e: unknown) => console.error(e));

    defaultVaultPath()
      .then((path) => init_vault(path))
      .catch(() => undefined);

    const queue = new ChunkQueue();
    keep(on_serial_data((p) => p.port === sessionKey && queue.push(p)));
    keep(
      on_serial_disconnected((p) => {
        if (p.session_key === sessionKey) setRecord((r) => ({ ...r, status: "waiting" }));
      }),
    );
    keep(
      on_serial_reconnected((p) => {
        if (p.session_key === sessionKey) setRecord((r) => ({ ...r, status: "connected" }));
      }),
    );
    keep(
      on_recording_error((p) => {
        if (p.port !== sessionKey) return;
        setLogging(false);
        setRecordingError(p.error);
        setError(`${p.port}: recording stopped: ${p.error}`);
      }),
    );
    keep(
      on_serial_error((p) => {
        if (p.port !== sessionKey) return;
        setRecord((r) => ({ ...r, status: "waiting" }));
        setError(`${p.port}: ${p.error}`);
      }),
    );
    stops.push(
      startFlushTimer(queue, (items) => {
        const folded = foldDataBatch({ [sessionKey]: recordRef.current }, items)[sessionKey];
        if (folded) {
          recordRef.current = folded;
          setRecord(folded);
        }
      }),
    );
    return () => {
      gone = true;
      for (const stop of stops.splice(0)) stop();
    };
  }, [sessionKey]);

  const [showNotes, setShowNotes] = useState(false);
  const [showComments, setShowComments] = useState(false);
  const callbacks = {
    onAppendTx: (key: string, text: string, ts: number) => {
      if (key !== sessionKey) return;
      const next = appendTxTo(recordRef.current, text, ts);
      recordRef.current = next;
      setRecord(next);
    },
    onClearBuffer: () => {
      const next = clearedRecord(recordRef.current);
      recordRef.current = next;
      setRecord(next);
    },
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
    },
  };

  return (
    <div className="vx-app vx-detached">
      <header className="vx-detached-header">
        <img src={logo_dark_theme} alt={logo_alt_text} height={18} />
        <span className="vx-ink3">/</span>
        <span className={statusClass(record)} data-status={record.status} />
        <span className="vx-mono">{display_port_name(sessionKey)}</span>
        {record.baudRate !== 0 && (
          <span className="vx-mono vx-ink3">
            {record.baudRate} {frame_text(record.dataBits, record.parity, record.stopBits)}
          </span>
        )}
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
          />
        </ErrorBoundary>
      </div>
    </div>
  );
}
