import { rxColourAfterThemeChange } from "./appearance";
import type { Theme } from "./preferences";
import { useShellStore } from "./shellStore";

/**
 * A user's theme switch: white or black received text follows the new background. Choosing the theme
 * already shown is no switch and leaves the received-text colour alone.
 */
export function switchTheme(theme: Theme): void {
  const { theme: current, rxColourChannel, patch } = useShellStore.getState();
  if (theme === current) return;
  patch({ theme, rxColourChannel: rxColourAfterThemeChange(theme, rxColourChannel) });
}
