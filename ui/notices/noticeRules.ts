// When the notice banner shows a notice, and how it presents each severity.
import type { Notice } from "../bindings/records";

export const NOTICE_FETCH_DELAY_MS = 9_000;

/**
 * The current notice, or null; a rejected call counts as no notice, as does an answer its record's
 * field list refuses (the call rejects then).
 */
export async function fetchNotice(getNotice: () => Promise<Notice | null>): Promise<Notice | null> {
  try {
    return await getNotice();
  } catch {
    return null;
  }
}

/** The notice to show after a fetch: a new one unless dismissed before; otherwise the current one stays. */
export function noticeAfterFetch(
  current: Notice | null,
  fetched: Notice | null,
  isDismissed: (notice: Notice) => boolean,
): Notice | null {
  return fetched !== null && !isDismissed(fetched) ? fetched : current;
}

export interface BannerLook {
  role: "alert" | "status";
  icon: string;
  /** A critical notice is dismissed only by its confirm button. */
  dismiss: { kind: "confirm"; label: string } | { kind: "close" };
  /** The link button's label, or null when the notice has no link. */
  linkLabel: string | null;
  showBody: boolean;
}

export function bannerLook(notice: Notice): BannerLook {
  const critical = notice.severity === "critical";
  return {
    role: critical ? "alert" : "status",
    icon: notice.severity === "info" ? "ⓘ" : "⚠",
    dismiss: critical ? { kind: "confirm", label: notice.confirm_label ?? "I've done this" } : { kind: "close" },
    linkLabel: notice.url === null ? null : (notice.link_label ?? "Learn more"),
    showBody: notice.body !== "",
  };
}
