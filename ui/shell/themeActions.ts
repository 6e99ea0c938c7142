import { rxColourAfterThemeChange } from "./appearance";
import type { Theme } from "./preferences";
import { useShellStore } from "./shellStore";

/** A user's theme switch: white or black received text follows the new background. */
export function switchTheme(theme: Theme): void {
  const { rxColourChannel, patch } = useShellStore.getState();
  patch({ theme, rxColourChannel: rxColourAfterThemeChange(theme, rxColourChannel) });
}
