import { useRef, useState } from "react";
import { restart_app } from "../bindings/commands";
import { updateFlow } from "./updater";
import {
  type UpdateInfo,
  type UpdateProgress,
  installedLine,
  isBusy,
  mainButtonLabel,
  progressPercent,
  progressSizeText,
  skipUpdateVersion,
  updateHeading,
} from "./updateFlow";
import "./notices.css";

function ProgressArea({ progress, hasLiveSession }: { progress: UpdateProgress; hasLiveSession: boolean }) {
  switch (progress.phase) {
    case "idle":
      return null;
    case "downloading": {
      const percent = progressPercent(progress.received, progress.total);
      return (
        <div className="vx-update-progress" data-testid="update-progress">
          <div className="vx-update-bar">
            <div
              className="vx-update-bar-fill"
              style={percent === null ? { width: "100%", opacity: 0.4 } : { width: `${percent}%` }}
            />
          </div>
          <div className="vx-mono vx-small">{progressSizeText(progress.received, progress.total)}</div>
        </div>
      );
    }
    case "installing":
      return <div className="vx-update-progress">Installing…</div>;
    case "done":
      return (
        <div className="vx-update-progress">
          <div className="vx-success">Installed. Restart to finish.</div>
          {hasLiveSession && (
            <div className="vx-warn">A port is still open — restarting will end that session.</div>
          )}
        </div>
      );
    case "error":
      return (
        <div className="vx-update-progress vx-danger" role="alert">
          {progress.message}
        </div>
      );
  }
}

export function UpdateModal(props: { info: UpdateInfo; hasLiveSession: boolean; onClose: () => void }) {
  const { info, onClose } = props;
  const [progress, setProgress] = useState<UpdateProgress>({ phase: "idle" });
  // Set from the press until the install reports its end: the first progress event comes later, and
  // a second press or a close in between would start a second install or hide the running one. The
  // ref also stops a second press that arrives before the page is drawn again.
  const [installing, setInstalling] = useState(false);
  const installingRef = useRef(false);
  const busy = installing || isBusy(progress);
  const notes = info.body.trim();
  const install = async () => {
    if (installingRef.current) return;
    installingRef.current = true;
    setInstalling(true);
    try {
      await updateFlow.downloadAndInstall(setProgress);
    } finally {
      installingRef.current = false;
      setInstalling(false);
    }
  };
  const main = () => {
    if (progress.phase === "done") void restart_app().catch(() => undefined);
    else void install();
  };
  return (
    <div
      className="vx-modal-layer vx-update-layer"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && !busy) onClose();
      }}
    >
      <div className="vx-modal vx-update" role="dialog" aria-modal="true" aria-label="Update">
        <h2 className="vx-modal-title">{updateHeading(info.version)}</h2>
        <div className="vx-mono vx-small vx-ink3">{installedLine(info)}</div>
        {notes !== "" && <div className="vx-update-notes">{notes}</div>}
        <ProgressArea progress={progress} hasLiveSession={props.hasLiveSession} />
        <div className="vx-modal-footer vx-update-footer">
          <button
            type="button"
            className="vx-link-btn"
            disabled={busy}
            onClick={() => {
              skipUpdateVersion(info.version);
              onClose();
            }}
          >
            Skip this version
          </button>
          <span className="vx-flex" />
          {progress.phase !== "done" && (
            <button type="button" className="vx-btn" disabled={busy} onClick={onClose}>
              Later
            </button>
          )}
          <button type="button" className="vx-btn vx-btn-accent" disabled={busy} onClick={main}>
            {mainButtonLabel(progress)}
          </button>
        </div>
      </div>
    </div>
  );
}
