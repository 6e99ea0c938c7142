import { useEffect } from "react";
import { applyFontSize, applyRxColour, applyTheme } from "./appearance";
import { useShellStore } from "./shellStore";

/** Applies and stores the theme, received-text colour and font size, at start and on every change. */
export function useAppearance(): void {
  const theme = useShellStore((s) => s.theme);
  const rx = useShellStore((s) => s.rxColourChannel);
  const size = useShellStore((s) => s.terminalFontSize);
  useEffect(() => applyTheme(theme), [theme]);
  useEffect(() => applyRxColour(rx), [rx]);
  useEffect(() => applyFontSize(size), [size]);
}
