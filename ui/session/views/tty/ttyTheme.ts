// The terminal's colours, font list and size, read from the document's CSS
// variables so that they follow the app theme.

export interface TtyTheme {
  background: string;
  foreground: string;
  cursor: string;
  cursorAccent: string;
  selectionBackground: string;
}

export const TTY_FONT_FAMILY =
  '"IBM Plex Mono", "SF Mono", Menlo, Monaco, ui-monospace, "Cascadia Mono", Consolas, monospace';

const DEFAULT_FONT_SIZE = 13;

function cssVariable(style: CSSStyleDeclaration, name: string, fallback: string): string {
  const value = style.getPropertyValue(name).trim();
  return value === "" ? fallback : value;
}

export function readTtyTheme(root: HTMLElement = document.documentElement): TtyTheme {
  const style = getComputedStyle(root);
  return {
    background: cssVariable(style, "--vellox-bg", "#141210"),
    foreground: cssVariable(style, "--vellox-ink", "#F2EBDE"),
    cursor: cssVariable(style, "--vellox-accent", "#FF6E5F"),
    cursorAccent: cssVariable(style, "--vellox-bg", "#141210"),
    selectionBackground: cssVariable(style, "--vellox-border-strong", "#3D3528"),
  };
}

/** The whole number in --terminal-font-size; 13 when missing, not a number or not positive. */
export function readTtyFontSize(root: HTMLElement = document.documentElement): number {
  const size = Number.parseInt(getComputedStyle(root).getPropertyValue("--terminal-font-size").trim(), 10);
  return Number.isFinite(size) && size > 0 ? size : DEFAULT_FONT_SIZE;
}
