// Concrete colours for the chart, which cannot use style variables: read
// from the document when the chart is created.

const VARIABLE_REFERENCE = /^var\((--[^)]+)\)$/;

/** The current value of a style variable, named ("--vellox-ink-3") or referenced ("var(--vellox-ch-01)"); "#888" when empty. */
export function resolveThemeColour(variable: string): string {
  const name = VARIABLE_REFERENCE.exec(variable)?.[1] ?? variable;
  const value = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  return value === "" ? "#888" : value;
}
