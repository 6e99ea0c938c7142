// The theme's twelve channel colours as style-variable references, shared by
// the plot, its setup dialog, the side panel and the settings.

/** Channel n (1–12) as its colour token reference. */
export function channel_colour(n: number): string {
  return `var(--vellox-ch-${String(n).padStart(2, "0")})`;
}

/** Colour token of the i-th plotted channel, counting from 0. */
export function channel_colour_at(index: number): string {
  return channel_colour((index % 12) + 1);
}
