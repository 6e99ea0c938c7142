// The stored preferences of the main window: each one declared once here (its key, its default and how
// the window holds it); the shell store's fields, their first values and the reading at start all come
// from these declarations. Written by the control that changes it.
import { CHANNEL_COUNT, channelColour } from "../common/channelColours";
import { flagSetting, intSetting, readText, storedSetting, type StoredSetting } from "../common/storage";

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

/**
 * A main-window preference: the setting it is kept in, the value the window holds before the stored
 * one is read (`initial`) and how it reads it when the window starts (`load`). Written back through
 * the setting by the control that changes it.
 */
export interface Preference<S, T> extends StoredSetting<S> {
  readonly initial: T;
  load(): T;
}

/** A preference the window holds as it is stored. */
function preference<T>(setting: StoredSetting<T>): Preference<T, T>;
/** A preference the window holds as `load` reads it, `initial` before that. */
function preference<S, T>(setting: StoredSetting<S>, initial: T, load: () => T): Preference<S, T>;
function preference<S, T>(setting: StoredSetting<S>, initial?: T, load?: () => T): Preference<S, T | S> {
  return {
    key: setting.key,
    fallback: setting.fallback,
    read: () => setting.read(),
    write: (value) => setting.write(value),
    initial: load ? (initial as T) : setting.fallback,
    load: load ?? (() => setting.read()),
  };
}

function systemTheme(): Theme {
  try {
    return window.matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light";
  } catch {
    return "light";
  }
}

/** Null: none chosen, the system's choice is followed. */
const theme = storedSetting<Theme | null>(
  "serial_theme",
  null,
  (text) => (text === "dark" || text === "light" ? text : undefined),
  (chosen) => chosen ?? "",
);
const sidebarWidth = intSetting("serial_sidebar_width", 260);
const wsPort = intSetting("serial_ws_port", 7825, (n) => n >= 1 && n <= 65535);

/** Every stored preference of the main window; each is a field of the shell store of the same name. */
export const shellSettings = {
  theme: preference(theme, "dark" as Theme, () => theme.read() ?? systemTheme()),
  /** A channel colour 1–12, 0 white or -1 black. */
  rxColourChannel: preference(intSetting("serial_terminal_rx_ch", 3, (n) => n >= -1 && n <= CHANNEL_COUNT)),
  terminalFontSize: preference(intSetting("serial_font_size", 13, positive)),
  defaultBaudRate: preference(intSetting("serial_default_baud", DEFAULT_BAUD, positive)),
  /** Stored as "" while the side panel is closed. */
  railView: preference(
    storedSetting<RailView | null>(
      "serial_rail_view",
      "vault",
      (text) => (text === "" ? null : RAIL_VIEWS.find((v) => v === text)),
      (view) => view ?? "",
    ),
  ),
  sidebarWidth: preference(sidebarWidth, clampSidebar(sidebarWidth.fallback), () => clampSidebar(sidebarWidth.read())),
  autoLogEnabled: preference(flagSetting("serial_autolog_enabled", true)),
  wsEnabled: preference(flagSetting("serial_ws_enabled", true)),
  wsPort: preference(wsPort),
  /** The port box's text: the stored text as it is. */
  wsPortInput: preference(wsPort, String(wsPort.fallback), () => readText(wsPort.key) ?? String(wsPort.fallback)),
};

type ShellSettings = typeof shellSettings;

/** The preferences as the window holds them: one field per entry of `shellSettings`. */
export type Preferences = { [K in keyof ShellSettings]: ShellSettings[K]["initial"] };

function eachPreference(value: (preference: ShellSettings[keyof ShellSettings]) => unknown): Preferences {
  return Object.fromEntries(Object.entries(shellSettings).map(([name, p]) => [name, value(p)])) as Preferences;
}

/** What the window holds before it reads the stored preferences. */
export const initialPreferences: Preferences = eachPreference((p) => p.initial);

export function readPreferences(): Preferences {
  return eachPreference((p) => p.load());
}

/** The colour set on --terminal-rx-color for a received-text colour choice. */
export function rxColourValue(channel: number): string {
  if (channel === 0) return "#ffffff";
  if (channel === -1) return "#000000";
  return channelColour(channel);
}
