import { useShallow } from "zustand/react/shallow";
import { useSessionStore } from "../../session/store/sessionStore";
import { display_port_name, max_sessions } from "../constants";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";

export function SessionsIndicator() {
  const keys = useSessionStore(useShallow((s) => [...s.sessions.keys()]));
  const setActive = useActiveSessionStore((s) => s.setActiveSession);
  const slots = Array.from({ length: max_sessions }, (_, i) => keys[i]);
  return (
    <div className="vx-sessions" aria-label="Sessions">
      <span className="vx-sessions-label">sessions</span>
      {slots.map((key, i) =>
        key === undefined ? (
          <span key={`empty-${i}`} className="vx-slot" />
        ) : (
          <button
            key={key}
            type="button"
            className="vx-slot vx-slot-filled"
            title={display_port_name(key)}
            onClick={() => setActive(key)}
          >
            <span className="vx-slot-dot" />
          </button>
        ),
      )}
      <span className="vx-sessions-count">
        {keys.length}/{max_sessions}
      </span>
    </div>
  );
}
