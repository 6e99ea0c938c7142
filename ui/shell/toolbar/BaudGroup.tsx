import { changeBaudRate } from "../connectionControls";
import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { baud_rate_choices } from "../constants";
import { useShellStore } from "../shellStore";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";

export function BaudGroup() {
  const toolbarBaud = useShellStore((s) => s.baudRate);
  const activeKey = useActiveSessionStore((s) => s.activeSessionKey);
  // The shown session's rate while it is connected: a number, so its folds do not draw the picker again.
  const activeBaud = useSessionStore((s) => {
    const active = activeKey === null ? undefined : recordOf(s.sessions, activeKey);
    return active?.status === "connected" ? active.baudRate : null;
  });
  const shown = activeBaud ?? toolbarBaud;
  const choices: number[] = [...baud_rate_choices];
  if (!choices.includes(shown)) choices.push(shown);
  return (
    <div className="vx-pill">
      <span className="vx-pill-label">baud</span>
      <select
        className="vx-pill-select"
        aria-label="Baud rate"
        value={shown}
        onChange={(e) => void changeBaudRate(Number(e.target.value))}
      >
        {choices.map((rate) => (
          <option key={rate} value={rate}>
            {rate}
          </option>
        ))}
      </select>
    </div>
  );
}
