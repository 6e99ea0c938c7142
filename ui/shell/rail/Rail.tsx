import type { ReactNode } from "react";
import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { session_status_colour } from "../constants";
import { FolderIcon, GearIcon, LinesIcon, PlugIcon, WrenchIcon } from "../icons";
import { shellSettings, type RailView } from "../preferences";
import { useShellStore } from "../shellStore";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";

const VIEWS: Array<{ view: RailView; title: string; icon: ReactNode }> = [
  { view: "vault", title: "Vault", icon: <FolderIcon /> },
  { view: "conn", title: "Connection info", icon: <PlugIcon /> },
  { view: "macros", title: "Macros", icon: <LinesIcon /> },
  { view: "tools", title: "Tools", icon: <WrenchIcon /> },
];

export function toggleRailView(view: RailView): void {
  const { railView, patch } = useShellStore.getState();
  const next = railView === view ? null : view;
  patch({ railView: next });
  shellSettings.railView.write(next);
}

function ActiveStatusDot() {
  const key = useActiveSessionStore((s) => s.activeSessionKey);
  const status = useSessionStore((s) => (key === null ? undefined : recordOf(s.sessions, key)?.status));
  if (!status) return null;
  return <span className="vx-rail-dot" style={{ background: session_status_colour(status) }} />;
}

export function Rail() {
  const railView = useShellStore((s) => s.railView);
  const patch = useShellStore((s) => s.patch);
  return (
    <nav className="vx-rail" aria-label="Side views">
      {VIEWS.map(({ view, title, icon }) => (
        <button
          key={view}
          type="button"
          title={title}
          aria-label={title}
          aria-pressed={railView === view}
          className={railView === view ? "vx-rail-btn vx-rail-btn-open" : "vx-rail-btn"}
          onClick={() => toggleRailView(view)}
        >
          {icon}
          {view === "conn" && <ActiveStatusDot />}
        </button>
      ))}
      <span className="vx-flex" />
      <button
        type="button"
        title="Settings"
        aria-label="Settings"
        className="vx-rail-btn"
        onClick={() => patch({ settingsOpen: true })}
      >
        <GearIcon />
      </button>
    </nav>
  );
}
