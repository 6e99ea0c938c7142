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

function statusClass(status: ReturnType<typeof shownStatus>): string {
  if (status === "waiting") return "vx-head-dot vx-head-dot-waiting vx-pulse";
  if (status === "connected") return "vx-head-dot vx-head-dot-connected";
  return "vx-head-dot vx-head-dot-other";
}

export function DetachedPaneWindow({ sessionKey, handover }: { sessionKey: string; handover: PaneSnapshot | null }) {
  // The window's one session lives in its stores, put there before the first draw.
  const [start] = useState(() => {
    const first = detachedStart(sessionKey, handover, Date.now());
    putDetachedStart(sessionKey, first);
    return first;
  });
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
    const stopFeed = startSessionFeed({ onlySession: sessionKey });
    // The feed follows every later change of the recording; this takes in one made since the hand-over.
    void takeInOwnRecordingPlace(sessionKey, () => gone);
    return () => {
      gone = true;
      stopFeed();
    };
  }, [sessionKey]);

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
