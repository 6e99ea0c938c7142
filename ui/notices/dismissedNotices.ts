// The notices the user dismissed, newest first, kept across starts in local storage.
import { readJson, writeText } from "../common/storage";

export const DISMISSED_NOTICES_KEY = "vellox_dismissed_notices";
export const MAX_DISMISSED_NOTICES = 30;

/** The stored ids; anything unreadable counts as none, and elements that are not texts are skipped. */
export function readDismissedNotices(): string[] {
  const stored = readJson(DISMISSED_NOTICES_KEY);
  return Array.isArray(stored) ? stored.filter((id): id is string => typeof id === "string") : [];
}

export function isNoticeDismissed(notice: { id: string }): boolean {
  return readDismissedNotices().includes(notice.id);
}

/** Puts `id` first (moving it when already there) and keeps the 30 newest; a failed write is ignored. */
export function rememberDismissedNotice(id: string): void {
  const ids = [id, ...readDismissedNotices().filter((known) => known !== id)].slice(0, MAX_DISMISSED_NOTICES);
  writeText(DISMISSED_NOTICES_KEY, JSON.stringify(ids));
}
