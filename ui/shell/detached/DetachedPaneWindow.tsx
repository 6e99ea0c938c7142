import { useEffect, useState } from "react";
import { init_vault } from "../../bindings/commands";
import { logo_alt_text, logo_dark_theme } from "../../bindings/logos";
import { startSessionFeed } from "../../session/store/sessionFeed";
import { useFramedRecord } from "../../session/store/useFramedRecord";
import { shownStatus, UNREACHABLE_TITLE, useProgramReachable } from "../../session/store/programLink";
import { formatLineSettings } from "../../common/format";
import { pulsingDot } from "../../common/pulse";
import { display_port_name, PRODUCT_NAME } from "../constants";
import { ErrorBar } from "../ErrorBar";
import { ProgramLinkBanner } from "../ProgramLinkBanner";
import { ErrorBoundary } from "../ErrorBoundary";
import { defaultVaultPath } from "../facilities";
import type { PaneSnapshot } from "../paneSnapshot";
import { SessionPane } from "../../session/pane/SessionPane";
import { SessionFolderParts } from "../tabs/SessionPanels";
import { detachedStart, putDetachedStart } from "./handover";
import { takeInOwnRecordingPlace } from "../openSessions";
import { followVaultMoves } from "../../vault/followVaultMoves";

function statusClass(status: ReturnType<typeof shownStatus>): string {
  if (status === "waiting") return "vx-head-dot vx-head-dot-waiting vx-pulse";
  if (status === "connected") return "vx-head-dot vx-head-dot-connected";
  return "vx-head-dot vx-head-dot-other";
}

export function DetachedPaneWindow({ sessionKey: openedKey, handover }: { sessionKey: string; handover: PaneSnapshot | null }) {
  // The window's one session lives in its stores, put there before the first draw.
  const [start] = useState(() => {
    const first = detachedStart(openedKey, handover, Date.now());
    putDetachedStart(openedKey, first);
    return first;
  });
  // A reopened recording renamed or moved in any window goes by its new path from then on.
  const [sessionKey, setSessionKey] = useState(openedKey);
  useEffect(() => followVaultMoves((renamed) => setSessionKey((key) => renamed.get(key) ?? key)), []);
  const record = useFramedRecord(sessionKey) ?? start.record;
  const status = shownStatus(record.status, useProgramReachable());

  useEffect(() => {
    document.title = `${display_port_name(sessionKey)} — ${PRODUCT_NAME}`;
  }, [sessionKey]);

  useEffect(() => {
    let gone = false;
    defaultVaultPath()
      .then((path) => init_vault(path))
      .catch(() => undefined);
    // A live session goes by its port for good: the feed stays on the key the window opened with.
    const stopFeed = startSessionFeed({ onlySession: openedKey });
    // The feed follows every later change of the recording; this takes in one made since the hand-over.
    void takeInOwnRecordingPlace(openedKey, () => gone);
    return () => {
      gone = true;
      stopFeed();
    };
  }, [openedKey]);

  return (
    <div className="vx-app vx-detached">
      <header className="vx-detached-header">
        <img src={logo_dark_theme} alt={logo_alt_text} height={18} />
        <span className="vx-ink3">/</span>
        <span
          ref={status === "waiting" ? pulsingDot : undefined}
          className={statusClass(status)}
          data-status={status}
          title={status === "unreachable" ? UNREACHABLE_TITLE : undefined}
        />
        <span className="vx-mono">{display_port_name(sessionKey)}</span>
        {record.baudRate !== 0 && <span className="vx-mono vx-ink3">{formatLineSettings(record)}</span>}
        <span className="vx-flex" />
        <i className="vx-ink3">Detached window</i>
      </header>
      <ProgramLinkBanner />
      <ErrorBar />
      <div className="vx-main-area">
        <ErrorBoundary name="Session view">
          <SessionFolderParts sessionKey={sessionKey}>
            <SessionPane paneId="detached" sessionKey={sessionKey} />
          </SessionFolderParts>
        </ErrorBoundary>
      </div>
    </div>
  );
}
