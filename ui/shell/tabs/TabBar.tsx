import type { CSSProperties, KeyboardEvent } from "react";
import { useShallow } from "zustand/react/shallow";
import { pulsingDot } from "../../common/pulse";
import { requestCloseSession } from "../../session/sessionActions";
import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { session_status_colour } from "../constants";
import { tabLabel } from "./tabLabel";
import { useRecordingStore } from "../../session/store/recordingStore";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";
import { shownStatus, UNREACHABLE_TITLE, useProgramReachable } from "../../session/store/programLink";

function Tab({ sessionKey, active }: { sessionKey: string; active: boolean }) {
  const info = useSessionStore(
    useShallow((s) => {
      const r = recordOf(s.sessions, sessionKey);
      return { status: r?.status ?? "historical", displayName: r?.displayName };
    }),
  );
  const setActive = useActiveSessionStore((s) => s.setActiveSession);
  const status = shownStatus(info.status, useProgramReachable());
  const label = tabLabel(sessionKey, info);
  // Reached with Tab like every other control; Enter or Space shows it.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    setActive(sessionKey);
  };
  return (
    <div
      className={active ? "vx-tab vx-tab-active" : "vx-tab"}
      role="tab"
      tabIndex={0}
      aria-selected={active}
      data-session-key={sessionKey}
      onClick={() => setActive(sessionKey)}
      onKeyDown={onKeyDown}
    >
      <span
        ref={status === "waiting" ? pulsingDot : undefined}
        className={status === "waiting" ? "vx-tab-dot vx-pulse" : "vx-tab-dot"}
        data-status={status}
        title={status === "unreachable" ? UNREACHABLE_TITLE : undefined}
        style={{ "--vx-dot-colour": session_status_colour(status) } as CSSProperties}
      />
      <span className="vx-tab-label" title={sessionKey}>
        {label}
      </span>
      <button
        type="button"
        className="vx-tab-close"
        title="Close session"
        onClick={(e) => {
          e.stopPropagation();
          void requestCloseSession(sessionKey);
        }}
      >
        ✕
      </button>
    </div>
  );
}

function PanelToggles({ sessionKey }: { sessionKey: string }) {
  const loggingFolder = useRecordingStore((s) => s.sessionFoldersByPort[sessionKey]);
  const { showNotes, showComments, toggleNotes, toggleComments } = useActiveSessionStore(
    useShallow((s) => ({
      showNotes: s.showNotes,
      showComments: s.showComments,
      toggleNotes: s.toggleNotes,
      toggleComments: s.toggleComments,
    })),
  );
  const historical = useSessionStore((s) => recordOf(s.sessions, sessionKey)?.status === "historical");
  const hasFolder = historical || loggingFolder !== undefined;
  const toggle = (label: string, on: boolean, flip: () => void) => (
    <button
      type="button"
      className={hasFolder ? (on ? "vx-toggle vx-toggle-on" : "vx-toggle") : "vx-toggle vx-toggle-off"}
      title={hasFolder ? `Toggle ${label.toLowerCase()}` : `Start logging to enable ${label.toLowerCase()}`}
      aria-pressed={hasFolder && on}
      onClick={() => hasFolder && flip()}
    >
      {label}
    </button>
  );
  return (
    <div className="vx-tab-toggles">
      {toggle("Notes", showNotes, toggleNotes)}
      {toggle("Comments", showComments, toggleComments)}
    </div>
  );
}

export function TabBar() {
  const keys = useSessionStore(useShallow((s) => [...s.sessions.keys()]));
  const activeKey = useActiveSessionStore((s) => s.activeSessionKey);
  const activeExists = activeKey !== null && keys.includes(activeKey);
  // Only the tabs scroll sideways: the notes and comments switches stay in sight however many there are.
  return (
    <div className="vx-tabbar">
      <div className="vx-tabs" role="tablist">
        {keys.length === 0 && <span className="vx-no-sessions">No open sessions</span>}
        {keys.map((key) => (
          <Tab key={key} sessionKey={key} active={key === activeKey} />
        ))}
      </div>
      {activeExists && <PanelToggles sessionKey={activeKey} />}
    </div>
  );
}
