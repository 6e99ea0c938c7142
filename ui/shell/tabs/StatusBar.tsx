import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { useFramedRecord } from "../../session/store/useFramedRecord";
import { format_byte_count, formatLineCount, formatLineSettings } from "../../common/format";
import { display_port_name, plural } from "../constants";
import { useShellStore } from "../shellStore";
import { useRecordingStore } from "../../session/store/recordingStore";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";
import { useProgramReachable } from "../../session/store/programLink";
import { UpdateStatusButton } from "../../notices/NoticeLayers";

function ActiveSessionFacts({ sessionKey }: { sessionKey: string }) {
  const session = useFramedRecord(sessionKey);
  if (!session) return null;
  return (
    <>
      <span className="vx-sep">·</span>
      <span className="vx-ink2" data-testid="status-port">
        {display_port_name(sessionKey)}
      </span>
      {session.baudRate > 0 && <span>{formatLineSettings(session)}</span>}
      <span className="vx-sep">·</span>
      <span data-testid="status-lines">{formatLineCount(session.lines.length)} lines</span>
      <span className="vx-sep">·</span>
      <span data-testid="status-rx">{format_byte_count(session.rxBytes)} RX</span>
    </>
  );
}

function LoggingMark({ sessionKey }: { sessionKey: string }) {
  const folder = useRecordingStore((s) => s.sessionFoldersByPort[sessionKey]);
  const live = useSessionStore((s) => {
    const status = recordOf(s.sessions, sessionKey)?.status;
    return status === "connected" || status === "waiting";
  });
  const reachable = useProgramReachable();
  if (!live || !reachable || folder === undefined) return null;
  return folder.startsWith("Auto Log/") ? (
    <span className="vx-autolog">● auto-logging</span>
  ) : (
    <span className="vx-success">● logging</span>
  );
}

export function StatusBar() {
  const count = useSessionStore((s) => s.sessions.size);
  const activeKey = useActiveSessionStore((s) => s.activeSessionKey);
  const clients = useShellStore((s) => s.wsClientCount);
  return (
    <footer className="vx-statusbar">
      <span data-testid="status-count">{plural(count, "session")}</span>
      {activeKey !== null && <ActiveSessionFacts sessionKey={activeKey} />}
      <span className="vx-flex" />
      {clients > 0 && <span className="vx-scripts">⬡ {plural(clients, "script")}</span>}
      <UpdateStatusButton />
      {activeKey !== null && <LoggingMark sessionKey={activeKey} />}
    </footer>
  );
}
