// Concrete colours for the chart, which cannot use style variables: read
// from the document when the chart is created.

/** The current value of a style variable such as "--vellox-ink-3"; "#888" when it is empty. */
export function resolveThemeColour(variable: string): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue(variable).trim();
  return value === "" ? "#888" : value;
}

/** The style variable of the i-th channel (counting from 0): entries 01 … 12, repeating. */
export function channelVariable(index: number): string {
  return `--vellox-ch-${String((index % 12) + 1).padStart(2, "0")}`;
}
