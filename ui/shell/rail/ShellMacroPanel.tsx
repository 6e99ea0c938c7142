// A macro panel fed by the main window: it may send while the active session is connected, and
// sends through the shell's macro send action (error bar on failure, echo on success).
import { MacroPanel } from "../../macros/MacroPanel";
import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";
import { sendMacroPayload } from "../connectionControls";

export function ShellMacroPanel() {
  const key = useActiveSessionStore((s) => s.activeSessionKey);
  const connected = useSessionStore((s) => key !== null && recordOf(s.sessions, key)?.status === "connected");
  return <MacroPanel canSend={connected} activePortName={connected ? key : null} onSend={sendMacroPayload} />;
}
