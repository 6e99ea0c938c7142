// The twelve channel colours of the theme, shared by the plot, its legend, the settings preview, the
// received-text colour and the macros' accents.

export const CHANNEL_COUNT = 12;

/** Channel n (1–12) as its colour token reference. */
export function channelColour(n: number): string {
  return `var(--vellox-ch-${String(n).padStart(2, "0")})`;
}

/** Colour token of the i-th plotted channel, counting from 0. */
export function channelColourAt(index: number): string {
  return channelColour((index % CHANNEL_COUNT) + 1);
}
