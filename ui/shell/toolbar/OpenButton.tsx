import { connectPort } from "../connectionControls";
import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { max_sessions } from "../constants";
import { useShellStore } from "../shellStore";

export function OpenButton() {
  const port = useShellStore((s) => s.selectedPort);
  const taken = useSessionStore((s) => port !== "" && recordOf(s.sessions, port) !== undefined);
  const count = useSessionStore((s) => s.sessions.size);
  const disabled = port === "" || taken || count >= max_sessions;
  return (
    <button type="button" className="vx-open-btn" disabled={disabled} onClick={() => void connectPort()}>
      <span className="vx-open-plus">+</span>
      <span>Open</span>
    </button>
  );
}
