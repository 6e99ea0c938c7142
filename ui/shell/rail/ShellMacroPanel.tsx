// A macro panel fed by the main window: it may send while the active session is connected, and
// sends through the sender's macro send (error bar on failure, echo on success).
import { MacroPanel } from "../../macros/MacroPanel";
import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";
import { sendMacro } from "../../session/sender";

export function ShellMacroPanel() {
  const key = useActiveSessionStore((s) => s.activeSessionKey);
  const connected = useSessionStore((s) => key !== null && recordOf(s.sessions, key)?.status === "connected");
  return <MacroPanel canSend={connected} activePortName={connected ? key : null} onSend={sendMacro} />;
}
