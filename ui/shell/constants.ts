import { channelColour } from "../common/channelColours";
export { channelColour, channelColourAt } from "../common/channelColours";
import type { SessionStatus } from "../session/store/sessionTypes";

export const max_sessions = 4;
export const baud_rate_choices = [9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600] as const;
export const PRODUCT_NAME = "Vellox";

/** A port name without one leading "/dev/". */
export function display_port_name(name: string): string {
  return name.startsWith("/dev/") ? name.slice(5) : name;
}


export function session_status_colour(status: SessionStatus | string): string {
  if (status === "connected") return channelColour(7);
  if (status === "waiting") return "var(--vellox-warn)";
  return "var(--vellox-ink3)";
}


export function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}
