// The "File Send" tab: a chosen file sent to the active port in chunks of the
// chosen size with a pause between them, with progress and Abort. Nothing is
// stored; a transfer that runs goes on to its end when the tab is left.

import { useRef, useState } from "react";
import { channelColour } from "../common/channelColours";
import { errorText } from "../common/errorText";
import { format_byte_count } from "../common/format";
import { chunkSizeFrom, delayFrom, progressPercent, sendInChunks, sleep } from "./fileChunks";
import "./tools.css";

export interface FileSenderProps {
  /** The active session's key (its port name), or null. */
  portName: string | null;
  connected: boolean;
  /** Sends raw bytes to a port; rejects with the failure's display text. */
  sendBytes: (portName: string, bytes: number[]) => Promise<void>;
}

export function FileSender({ portName, connected, sendBytes }: FileSenderProps) {
  const [file, setFile] = useState<File | null>(null);
  const [chunkText, setChunkText] = useState("64");
  const [delayText, setDelayText] = useState("10");
  const [sending, setSending] = useState(false);
  const [sent, setSent] = useState(0);
  const [complete, setComplete] = useState(false);
  // An aborted transfer keeps its bar and figures, so the user sees how far it got.
  const [aborted, setAborted] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const abort = useRef(false);

  const live = portName !== null && connected;
  const canStart = file !== null && live && !sending;

  const choose = (chosen: File | null) => {
    setFile(chosen);
    setSent(0);
    setComplete(false);
    setAborted(false);
    setError(null);
  };

  const start = async () => {
    if (!canStart || file === null || portName === null) return;
    const target = portName;
    const chunkSize = chunkSizeFrom(chunkText);
    const delay = delayFrom(delayText);
    setSending(true);
    setComplete(false);
    setAborted(false);
    setError(null);
    setSent(0);
    abort.current = false;
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const outcome = await sendInChunks(bytes, chunkSize, delay, {
        send: (chunk) => sendBytes(target, chunk),
        wait: sleep,
        aborted: () => abort.current,
        progress: setSent,
      });
      if (outcome.kind === "complete") setComplete(true);
      else if (outcome.kind === "aborted") setAborted(true);
      else if (outcome.kind === "failed") setError(outcome.error);
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setSending(false);
    }
  };

  const size = file?.size ?? 0;
  const percent = progressPercent(sent, size);

  return (
    <div className="vx-filesend">
      <div className="vx-filesend-status">
        <span
          className="vx-filesend-dot"
          style={{ background: connected ? channelColour(7) : "var(--vellox-ink-3)" }}
        />
        <span className="vx-tools-mono">{portName ?? "No active port"}</span>
        {portName !== null && !connected && <span className="vx-filesend-disconnected">disconnected</span>}
      </div>
      <label className={sending ? "vx-filesend-pick vx-filesend-disabled" : "vx-filesend-pick"}>
        <input
          type="file"
          hidden
          disabled={sending}
          onChange={(event) => {
            choose(event.target.files?.[0] ?? null);
            // Emptied so that the same file can be chosen once more.
            event.target.value = "";
          }}
        />
        {file === null ? (
          "Click to choose file…"
        ) : (
          <>
            {file.name} <span className="vx-filesend-dim">({format_byte_count(file.size)})</span>
          </>
        )}
      </label>
      <div className="vx-filesend-fields">
        <label>
          Chunk size (bytes)
          <input
            type="number"
            min={1}
            max={65536}
            value={chunkText}
            disabled={sending}
            onChange={(event) => setChunkText(event.target.value)}
          />
        </label>
        <label>
          Delay (ms)
          <input
            type="number"
            min={0}
            max={9999}
            value={delayText}
            disabled={sending}
            onChange={(event) => setDelayText(event.target.value)}
          />
        </label>
      </div>
      {sending ? (
        <button type="button" className="vx-filesend-abort" onClick={() => (abort.current = true)}>
          Abort
        </button>
      ) : (
        <button
          type="button"
          className={canStart ? "vx-filesend-send vx-filesend-ready" : "vx-filesend-send"}
          disabled={!canStart}
          onClick={() => void start()}
        >
          Send File
        </button>
      )}
      {(sending || complete || aborted) && (
        <div className="vx-filesend-progress">
          <div className="vx-filesend-bar">
            <div
              className="vx-filesend-fill"
              role="progressbar"
              aria-valuenow={percent}
              style={{
                width: `${percent}%`,
                background: complete ? "var(--vellox-success)" : aborted ? "var(--vellox-warn)" : "var(--vellox-accent)",
              }}
            />
          </div>
          <div className="vx-filesend-figures">
            <span className="vx-tools-mono">
              {format_byte_count(sent)} / {format_byte_count(size)}
            </span>
            {complete ? (
              <span>Complete</span>
            ) : aborted ? (
              <span>
                <span className="vx-filesend-aborted">Aborted</span> · {percent}%
              </span>
            ) : (
              <span>{percent}%</span>
            )}
          </div>
        </div>
      )}
      {error !== null && <div className="vx-filesend-error">{error}</div>}
      {!connected && <p className="vx-tools-note">Open a serial connection to send files</p>}
      <p className="vx-tools-note">
        Need ACK-based or protocol-driven transfers? <span className="vx-tools-bright">Use the Scripting API</span>{" "}
        (Settings → Scripting API) to write custom send logic in Python or any WebSocket client.
      </p>
    </div>
  );
}
