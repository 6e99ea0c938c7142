import { recordOf, sessionKeys, useSessionStore } from "../session/store/sessionStore";
import { useActiveSessionStore } from "../session/store/activeSessionStore";
import { useShellStore } from "./shellStore";

/** Ctrl/Cmd+K acts when a port is selected that has no session yet (the limit is reported by Open). */
export function canOpenSelected(): boolean {
  const port = useShellStore.getState().selectedPort;
  return port !== "" && recordOf(useSessionStore.getState().sessions, port) === undefined;
}

/**
 * The tab `step` places from the active one in tab order, going round at either end; the first tab
 * when none is active; null without tabs.
 */
function neighbourTab(keys: readonly string[], active: string | null, step: 1 | -1): string | null {
  if (keys.length === 0) return null;
  const at = active === null ? -1 : keys.indexOf(active);
  if (at === -1) return keys[0] ?? null;
  return keys[(at + step + keys.length) % keys.length] ?? null;
}

/** Ctrl/Cmd+[ and ] show the previous and the next tab. */
export function showNeighbourTab(step: 1 | -1): void {
  const active = useActiveSessionStore.getState();
  const key = neighbourTab(sessionKeys(useSessionStore.getState().sessions), active.activeSessionKey, step);
  if (key !== null && key !== active.activeSessionKey) active.setActiveSession(key);
}
