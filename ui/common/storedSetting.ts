// A user setting kept in local storage as JSON: read once when the owner is
// created, written back whole after every change.

import { useCallback, useState } from "react";

function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function useStoredSetting<T>(key: string, parse: (stored: string | null) => T): [T, (value: T) => void] {
  const [value, setValue] = useState<T>(() => parse(readStored(key)));
  const update = useCallback(
    (next: T) => {
      setValue(next);
      try {
        window.localStorage.setItem(key, JSON.stringify(next));
      } catch (error) {
        console.warn(`could not store ${key}`, error);
      }
    },
    [key],
  );
  return [value, update];
}
