import { useRef } from "react";

/**
 * The object given last time while every field still holds the same value (compared as React compares
 * dependencies), otherwise `value`: a memoised child then skips the renders where nothing it reads changed.
 */
export function useStableObject<T extends object>(value: T): T {
  const kept = useRef(value);
  const previous = kept.current as Record<string, unknown>;
  const next = value as Record<string, unknown>;
  const keys = Object.keys(next);
  const same = keys.length === Object.keys(previous).length && keys.every((key) => Object.is(previous[key], next[key]));
  if (!same) kept.current = value;
  return kept.current;
}
