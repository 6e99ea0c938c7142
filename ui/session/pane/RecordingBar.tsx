// The recording bar of a live session: auto-logging, logging, paused, or idle; or, while the program
// does not answer, that nothing is recorded.

import { memo } from "react";
import { pulsingDot } from "../../common/pulse";

interface RecordingBarProps {
  /** The program behind the window does not answer: it records nothing, whatever the window last knew. */
  unreachable?: boolean;
  isLogging: boolean;
  folder: string | null;
  lastLoggingFolder: string | null;
  /** Why writes into the recording failed lately (a full disk, a deleted folder); it goes on regardless. */
  recordingError?: string | null;
  /** Absent where the window cannot ask for the name (a detached window): no "Save to Vault" then. */
  onSaveToVault?: (() => void) | undefined;
  onStartLogging: (folder: string) => void;
  onStopLogging: () => void;
}

function WriteFailure({ error }: { error?: string | null | undefined }) {
  return error ? <span className="vx-recbar-unsaved">write failed: {error}</span> : null;
}

export const RecordingBar = memo(function RecordingBar(props: RecordingBarProps) {
  const { isLogging, folder, lastLoggingFolder } = props;
  if (props.unreachable) {
    return (
      <div className="vx-recbar">
        <span className="vx-recbar-dot" />
        <span>Not recording — the program does not answer</span>
      </div>
    );
  }
  if (isLogging && folder !== null && folder.startsWith("Auto Log/")) {
    return (
      <div className="vx-recbar">
        <span ref={pulsingDot} className="vx-recbar-dot vx-recbar-amber vx-pulse vx-recbar-pulse" />
        <span>
          Auto-logging — <span className="vx-recbar-unsaved">not saved to vault</span>
        </span>
        <WriteFailure error={props.recordingError} />
        {props.onSaveToVault && (
          <button type="button" className="vx-pane-button" onClick={props.onSaveToVault}>
            Save to Vault
          </button>
        )}
        <button type="button" className="vx-pane-button" onClick={props.onStopLogging}>
          Discard
        </button>
      </div>
    );
  }
  if (isLogging) {
    return (
      <div className="vx-recbar">
        <span ref={pulsingDot} className="vx-recbar-dot vx-recbar-danger vx-pulse vx-recbar-pulse" />
        <span>
          Logging to <span className="vx-recbar-folder">{folder ?? ""}</span>
        </span>
        <WriteFailure error={props.recordingError} />
        <button type="button" className="vx-pane-button" onClick={props.onStopLogging}>
          Stop
        </button>
      </div>
    );
  }
  if (lastLoggingFolder !== null) {
    return (
      <div className="vx-recbar">
        <span className="vx-recbar-dot" />
        <span>Not logging</span>
        <button
          type="button"
          className="vx-pane-button"
          title={`Resume logging to ${lastLoggingFolder}`}
          onClick={() => props.onStartLogging(lastLoggingFolder)}
        >
          Resume
        </button>
      </div>
    );
  }
  return (
    <div className="vx-recbar">
      <span className="vx-recbar-dot" />
      <span>Auto-logging to vault</span>
    </div>
  );
});
