// The Tools panel fed by the main window: the active session's port for the file sender, whose
// chunks go out through the one sender without an echo.
import { ToolsDrawer } from "../../tools/ToolsDrawer";
import { sendPayload } from "../../session/sender";
import { recordOf, useSessionStore } from "../../session/store/sessionStore";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";

const sendChunk = (portName: string, bytes: number[]) => sendPayload(portName, { kind: "bytes", bytes });

export function ShellToolsDrawer() {
  const key = useActiveSessionStore((s) => s.activeSessionKey);
  const connected = useSessionStore((s) => key !== null && recordOf(s.sessions, key)?.status === "connected");
  return <ToolsDrawer portName={key} connected={connected} sendBytes={sendChunk} />;
}
