// Appearance reaches every view through the document element.
import { rxColourValue, type Theme } from "./preferences";
import { writeText } from "../common/storage";

export function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  root.setAttribute("data-theme", theme);
  root.setAttribute("data-color-mode", theme);
  writeText("serial_theme", theme);
}

export function applyRxColour(channel: number): void {
  document.documentElement.style.setProperty("--terminal-rx-color", rxColourValue(channel));
  writeText("serial_terminal_rx_ch", String(channel));
}

export function applyFontSize(size: number): void {
  document.documentElement.style.setProperty("--terminal-font-size", `${size}px`);
  writeText("serial_font_size", String(size));
}

/** The received-text colour after a theme switch: white and black follow the background. */
export function rxColourAfterThemeChange(theme: Theme, channel: number): number {
  if (theme === "light" && channel === 0) return -1;
  if (theme === "dark" && channel === -1) return 0;
  return channel;
}
