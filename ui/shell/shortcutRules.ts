import { recordOf, useSessionStore } from "../session/store/sessionStore";
import { useShellStore } from "./shellStore";

/** Ctrl/Cmd+K acts when a port is selected that has no session yet (the limit is reported by Open). */
export function canOpenSelected(): boolean {
  const port = useShellStore.getState().selectedPort;
  return port !== "" && recordOf(useSessionStore.getState().sessions, port) === undefined;
}
