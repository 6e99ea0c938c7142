// The notices the user dismissed, newest first, kept across starts in local storage.
import { jsonSetting, parseJson } from "../common/storage";

export const MAX_DISMISSED_NOTICES = 30;

/** The stored ids; anything unreadable counts as none, and elements that are not texts are skipped. */
export function parseDismissedNotices(stored: string | null): string[] {
  const ids = parseJson(stored);
  return Array.isArray(ids) ? ids.filter((id): id is string => typeof id === "string") : [];
}

export const DISMISSED_NOTICES_SETTING = jsonSetting("vellox_dismissed_notices", parseDismissedNotices);

export function readDismissedNotices(): string[] {
  return DISMISSED_NOTICES_SETTING.read();
}

export function isNoticeDismissed(notice: { id: string }): boolean {
  return readDismissedNotices().includes(notice.id);
}

/** Puts `id` first (moving it when already there) and keeps the 30 newest; a failed write is ignored. */
export function rememberDismissedNotice(id: string): void {
  const ids = [id, ...readDismissedNotices().filter((known) => known !== id)].slice(0, MAX_DISMISSED_NOTICES);
  DISMISSED_NOTICES_SETTING.write(ids);
}
