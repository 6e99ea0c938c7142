// A component's copy of a stored setting: read once when the owner is created, written back whole
// after every change.

import { useCallback, useState } from "react";
import type { StoredSetting } from "./storage";

export function useStoredSetting<T>(setting: StoredSetting<T>): [T, (value: T) => void] {
  const [value, setValue] = useState<T>(() => setting.read());
  const update = useCallback(
    (next: T) => {
      setValue(next);
      if (!setting.write(next)) console.warn(`could not store ${setting.key}`);
    },
    [setting],
  );
  return [value, update];
}
