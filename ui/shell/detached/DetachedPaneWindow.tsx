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
import { takeInOwnSession } from "../openSessions";
import { followOwnSession } from "./followOwnSession";
import { followVaultMoves } from "../../vault/followVaultMoves";

function statusClass(status: ReturnType<typeof shownStatus> | "closed"): string {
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
  // Its session was closed (in another window): nothing here acts on the port any more.
  const [closed, setClosed] = useState(false);
  const reachable = useProgramReachable();
  const status = closed ? "closed" : shownStatus(record.status, reachable);

  useEffect(() => {
    document.title = `${display_port_name(sessionKey)} — ${PRODUCT_NAME}`;
  }, [sessionKey]);

  useEffect(() => {
    let gone = false;
    defaultVaultPath()
      .then((path) => init_vault(path))
      .catch(() => undefined);
    const close = () => setClosed(true);
    // A live session goes by its port for good: the feed stays on the key the window opened with.
    const stopFeed = startSessionFeed({ onlySession: openedKey, follow: followOwnSession(openedKey, close, () => gone) });
    // The feed follows every later change; this takes in the session as it is now (its recording place,
    // its opening and when it opened), or finds it closed before the window could hear it.
    const live = start.record.status !== "historical";
    void takeInOwnSession(openedKey, () => gone).then((held) => {
      if (held === undefined && live && !gone) close();
    });
    return () => {
      gone = true;
      stopFeed();
    };
  }, [openedKey, start]);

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
        {closed ? (
          <div className="vx-empty">
            <div className="vx-empty-title">This session was closed in another window.</div>
          </div>
        ) : (
          <ErrorBoundary name="Session view">
            <SessionFolderParts sessionKey={sessionKey}>
              <SessionPane paneId="detached" sessionKey={sessionKey} />
            </SessionFolderParts>
          </ErrorBoundary>
        )}
      </div>
    </div>
  );
}
