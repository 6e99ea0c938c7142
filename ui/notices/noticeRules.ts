// When the notice banner shows a notice, and how it presents each severity.
export type NoticeSeverity = "critical" | "warning" | "info";

export interface Notice {
  id: string;
  severity: NoticeSeverity;
  title: string;
  body: string;
  url: string | null;
  link_label: string | null;
  confirm_label: string | null;
}

export const NOTICE_FETCH_DELAY_MS = 9_000;

const SEVERITIES: readonly string[] = ["critical", "warning", "info"];

const optionalText = (value: unknown): string | null | undefined =>
  value === undefined || value === null ? null : typeof value === "string" ? value : undefined;

/** A notice as `get_notice` answers it, or null for no notice or an answer of another shape. */
export function readNotice(value: unknown): Notice | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  const { id, severity, title, body } = v;
  if (typeof id !== "string" || typeof title !== "string" || typeof body !== "string") return null;
  if (typeof severity !== "string" || !SEVERITIES.includes(severity)) return null;
  const url = optionalText(v.url);
  const linkLabel = optionalText(v.link_label);
  const confirmLabel = optionalText(v.confirm_label);
  if (url === undefined || linkLabel === undefined || confirmLabel === undefined) return null;
  return {
    id,
    severity: severity as NoticeSeverity,
    title,
    body,
    url,
    link_label: linkLabel,
    confirm_label: confirmLabel,
  };
}

/** The current notice, or null; a rejected call counts as no notice. */
export async function fetchNotice(getNotice: () => Promise<unknown>): Promise<Notice | null> {
  try {
    return readNotice(await getNotice());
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
