// Rules of the scripting API settings: the port a user may apply, what the main window does at
// start with the stored choice, and the texts that show the server's state.
import type { WsStatus } from "../../bindings/records";
import { parseLeadingInt } from "../../common/storage";

export const WS_PORT_MIN = 1024;
export const WS_PORT_MAX = 65535;

/** The port "Apply" takes from the field's leading digits, or null when "Apply" does nothing. */
export function parseApplyPort(text: string): number | null {
  const port = parseLeadingInt(text);
  return port !== null && port >= WS_PORT_MIN && port <= WS_PORT_MAX ? port : null;
}

/** A server switched off by the user is stopped as soon as the main window starts. */
export function stopAtStart(enabled: boolean): boolean {
  return !enabled;
}

/** The port to move the running server to once its status is known, or null to leave it. */
export function portToApplyAtStart(enabled: boolean, appliedPort: number, status: WsStatus): number | null {
  return enabled && status.port !== appliedPort ? appliedPort : null;
}

/**
 * The bind failure to show once the status is known: the server failed on the port the user chose
 * before this window started listening. Null when it listens, or is about to be moved or stopped.
 */
export function bindErrorAtStart(enabled: boolean, appliedPort: number, status: WsStatus): string | null {
  return enabled && status.port === appliedPort ? (status.bind_error ?? null) : null;
}

export function wsAddress(port: number): string {
  return `ws://127.0.0.1:${port}`;
}

/** The section's count beside the port, or null with no clients. */
export function connectedText(count: number): string | null {
  return count > 0 ? `${count} connected` : null;
}

/** The status bar's count of scripts, or null with no clients. */
export function scriptCountText(count: number): string | null {
  return count > 0 ? `⬡ ${count} script${count === 1 ? "" : "s"}` : null;
}
