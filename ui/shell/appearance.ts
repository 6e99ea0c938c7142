// Appearance reaches every view through the document element.
import { rxColourValue, shellSettings, type Theme } from "./preferences";

/** Shows `theme` without storing it (the detached window shows the main window's). */
export function showTheme(theme: Theme): void {
  const root = document.documentElement;
  root.setAttribute("data-theme", theme);
  root.setAttribute("data-color-mode", theme);
}

export function applyTheme(theme: Theme): void {
  showTheme(theme);
  shellSettings.theme.write(theme);
}

export function applyRxColour(channel: number): void {
  document.documentElement.style.setProperty("--terminal-rx-color", rxColourValue(channel));
  shellSettings.rxColourChannel.write(channel);
}

export function showFontSize(size: number): void {
  document.documentElement.style.setProperty("--terminal-font-size", `${size}px`);
}

export function applyFontSize(size: number): void {
  showFontSize(size);
  shellSettings.terminalFontSize.write(size);
}

/** The received-text colour after a theme switch: white and black follow the background. */
export function rxColourAfterThemeChange(theme: Theme, channel: number): number {
  if (theme === "light" && channel === 0) return -1;
  if (theme === "dark" && channel === -1) return 0;
  return channel;
}
