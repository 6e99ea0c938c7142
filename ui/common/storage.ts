// Reading and writing the window's stored preferences. Stored values can be edited by hand, so every
// reader checks the shape and falls back to the default rather than passing on NaN or a wrong type.
// A setting is declared once, as a `StoredSetting` (its key, its default, how its text reads and is
// written), beside the code it belongs to; its readers and writers all go through that declaration.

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

/** Removes every stored key that starts with `prefix`. */
export function removeKeysStartingWith(prefix: string): void {
  try {
    const found: string[] = [];
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key?.startsWith(prefix)) found.push(key);
    }
    found.forEach(removeKey);
  } catch {
    // no storage: nothing to remove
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

/** The parsed JSON of a stored text, or undefined when absent or not JSON. */
export function parseJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** The parsed JSON under `key`, or undefined when absent or not JSON. */
export function readJson(key: string): unknown {
  return parseJson(readText(key));
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** One stored setting. Reading never fails: anything absent or unreadable reads as `fallback`. */
export interface StoredSetting<T> {
  readonly key: string;
  readonly fallback: T;
  read(): T;
  /** False when the storage refused the value (full, or not available). */
  write(value: T): boolean;
}

/** A setting whose stored text `decode` reads (undefined: not readable) and `encode` writes. */
export function storedSetting<T>(
  key: string,
  fallback: T,
  decode: (text: string) => T | undefined,
  encode: (value: T) => string,
): StoredSetting<T> {
  return {
    key,
    fallback,
    read: () => {
      const text = readText(key);
      const value = text === null ? undefined : decode(text);
      return value === undefined ? fallback : value;
    },
    write: (value) => writeText(key, encode(value)),
  };
}

/** An integer, read leniently (see `parseLeadingInt`); one that `accept` refuses reads as `fallback`. */
export function intSetting(key: string, fallback: number, accept: (n: number) => boolean = () => true): StoredSetting<number> {
  const decode = (text: string) => {
    const value = parseLeadingInt(text);
    return value !== null && accept(value) ? value : undefined;
  };
  return storedSetting(key, fallback, decode, String);
}

/** An on/off switch, stored as "true" or "false". */
export function flagSetting(key: string, fallback: boolean): StoredSetting<boolean> {
  return storedSetting(key, fallback, (text) => (text === "true" ? true : text === "false" ? false : undefined), String);
}

/**
 * A value stored as JSON; `parse` reads its stored text (null when absent) and gives the default itself,
 * a fresh one on every read.
 */
export function jsonSetting<T>(key: string, parse: (stored: string | null) => T): StoredSetting<T> {
  return {
    key,
    get fallback() {
      return parse(null);
    },
    read: () => parse(readText(key)),
    write: (value) => writeText(key, JSON.stringify(value)),
  };
}
