// The stored preferences of the main window, read once when it starts.
import { readInt, readText } from "../common/storage";

export type Theme = "dark" | "light";
export type RailView = "vault" | "conn" | "macros" | "tools";
export const RAIL_VIEWS: readonly RailView[] = ["vault", "conn", "macros", "tools"];

export const SIDEBAR_MIN = 180;
export const SIDEBAR_MAX = 480;
export const DEFAULT_BAUD = 115200;

export interface Preferences {
  theme: Theme;
  rxColourChannel: number;
  terminalFontSize: number;
  defaultBaudRate: number;
  railView: RailView | null;
  sidebarWidth: number;
  autoLogEnabled: boolean;
  wsEnabled: boolean;
  wsPort: number;
  wsPortInput: string;
}

export function clampSidebar(width: number): number {
  return Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, width));
}

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia("(prefers-color-scheme: dark)").matches;
  } catch {
    return false;
  }
}

export function readTheme(): Theme {
  const stored = readText("serial_theme");
  if (stored === "dark" || stored === "light") return stored;
  return systemPrefersDark() ? "dark" : "light";
}

export function readRailView(): RailView | null {
  const stored = readText("serial_rail_view");
  if (stored === null) return "vault";
  if (stored === "") return null;
  return RAIL_VIEWS.find((v) => v === stored) ?? "vault";
}

const positive = (n: number) => n > 0;
const validPort = (n: number) => n >= 1 && n <= 65535;

export function readPreferences(): Preferences {
  const wsPort = readInt("serial_ws_port", 7825, validPort);
  return {
    theme: readTheme(),
    rxColourChannel: readInt("serial_terminal_rx_ch", 3, (n) => n >= -1 && n <= 12),
    terminalFontSize: readInt("serial_font_size", 13, positive),
    defaultBaudRate: readInt("serial_default_baud", DEFAULT_BAUD, positive),
    railView: readRailView(),
    sidebarWidth: clampSidebar(readInt("serial_sidebar_width", 260)),
    autoLogEnabled: readText("serial_autolog_enabled") !== "false",
    wsEnabled: readText("serial_ws_enabled") !== "false",
    wsPort,
    wsPortInput: readText("serial_ws_port") ?? "7825",
  };
}

/** The colour set on --terminal-rx-color for a received-text colour choice. */
export function rxColourValue(channel: number): string {
  if (channel === 0) return "#ffffff";
  if (channel === -1) return "#000000";
  return `var(--vellox-ch-${String(channel).padStart(2, "0")})`;
}
