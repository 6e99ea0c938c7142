// Reading and writing the window's stored preferences. Stored values can be edited by hand, so every
// reader checks the shape and falls back to the default rather than passing on NaN or a wrong type.

export function readText(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeText(key: string, value: string): boolean {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeKey(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // nothing to remove from
  }
}

/**
 * A leading decimal integer (white space and a sign allowed, reading stops at the first non-digit),
 * or null when the text does not start with one.
 */
export function parseLeadingInt(text: string | null | undefined): number | null {
  if (text == null) return null;
  const match = /^\s*([+-]?\d+)/.exec(text);
  if (!match?.[1]) return null;
  const value = Number.parseInt(match[1], 10);
  return Number.isSafeInteger(value) ? value : null;
}

/** The integer stored under `key`, or `fallback` when absent, not a number or rejected by `accept`. */
export function readInt(key: string, fallback: number, accept: (n: number) => boolean = () => true): number {
  const value = parseLeadingInt(readText(key));
  return value !== null && accept(value) ? value : fallback;
}

/** The parsed JSON under `key`, or undefined when absent or not JSON. */
export function readJson(key: string): unknown {
  const text = readText(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
