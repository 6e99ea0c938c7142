// Stands in for the session pane until it is part of the build: the newest lines as plain text.
import type { SessionRecord } from "../session/sessionTypes";

const SHOWN_LINES = 200;

export function PanePlaceholder({ session, onPopOut }: { session: SessionRecord; onPopOut?: () => void }) {
  const lines = session.lines.slice(-SHOWN_LINES);
  return (
    <div className="vx-pane-placeholder" data-v={session._v}>
      {onPopOut && (
        <div className="vx-pane-placeholder-bar">
          <button type="button" className="vx-btn" title="Pop out" onClick={onPopOut}>
            Pop out
          </button>
        </div>
      )}
      {lines.map((line) => (
        <div key={line.lineIndex} className={line.direction === "tx" ? "vx-line vx-line-tx" : "vx-line vx-line-rx"}>
          {line.data}
        </div>
      ))}
      {session.lineBuffer !== "" && <div className="vx-line vx-line-rx vx-line-partial">{session.lineBuffer}</div>}
    </div>
  );
}
