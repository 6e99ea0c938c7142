// The stored preferences of the main window: each one declared once here (its key and default), read
// once when the window starts and written by the control that changes it.
import { CHANNEL_COUNT, channelColour } from "../common/channelColours";
import { flagSetting, intSetting, readText, storedSetting } from "../common/storage";

export type Theme = "dark" | "light";
export type RailView = "vault" | "conn" | "macros" | "tools";
export const RAIL_VIEWS: readonly RailView[] = ["vault", "conn", "macros", "tools"];

export const SIDEBAR_MIN = 180;
export const SIDEBAR_MAX = 480;
export const DEFAULT_BAUD = 115200;

export function clampSidebar(width: number): number {
  return Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, width));
}

const positive = (n: number) => n > 0;

/** Every stored preference of the main window. */
export const shellSettings = {
  /** Null: none chosen, the system's choice is followed. */
  theme: storedSetting<Theme | null>(
    "serial_theme",
    null,
    (text) => (text === "dark" || text === "light" ? text : undefined),
    (theme) => theme ?? "",
  ),
  /** A channel colour 1–12, 0 white or -1 black. */
  rxColourChannel: intSetting("serial_terminal_rx_ch", 3, (n) => n >= -1 && n <= CHANNEL_COUNT),
  terminalFontSize: intSetting("serial_font_size", 13, positive),
  defaultBaudRate: intSetting("serial_default_baud", DEFAULT_BAUD, positive),
  /** Stored as "" while the side panel is closed. */
  railView: storedSetting<RailView | null>(
    "serial_rail_view",
    "vault",
    (text) => (text === "" ? null : RAIL_VIEWS.find((v) => v === text)),
    (view) => view ?? "",
  ),
  sidebarWidth: intSetting("serial_sidebar_width", 260),
  autoLogEnabled: flagSetting("serial_autolog_enabled", true),
  wsEnabled: flagSetting("serial_ws_enabled", true),
  wsPort: intSetting("serial_ws_port", 7825, (n) => n >= 1 && n <= 65535),
};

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

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia("(prefers-color-scheme: dark)").matches;
  } catch {
    return false;
  }
}

function readTheme(): Theme {
  return shellSettings.theme.read() ?? (systemPrefersDark() ? "dark" : "light");
}

export function readPreferences(): Preferences {
  const { wsPort } = shellSettings;
  return {
    theme: readTheme(),
    rxColourChannel: shellSettings.rxColourChannel.read(),
    terminalFontSize: shellSettings.terminalFontSize.read(),
    defaultBaudRate: shellSettings.defaultBaudRate.read(),
    railView: shellSettings.railView.read(),
    sidebarWidth: clampSidebar(shellSettings.sidebarWidth.read()),
    autoLogEnabled: shellSettings.autoLogEnabled.read(),
    wsEnabled: shellSettings.wsEnabled.read(),
    wsPort: wsPort.read(),
    // The port box shows the stored text as it is.
    wsPortInput: readText(wsPort.key) ?? String(wsPort.fallback),
  };
}

/** The colour set on --terminal-rx-color for a received-text colour choice. */
export function rxColourValue(channel: number): string {
  if (channel === 0) return "#ffffff";
  if (channel === -1) return "#000000";
  return channelColour(channel);
}
