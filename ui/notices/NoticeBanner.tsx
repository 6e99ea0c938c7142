import { open_external_url } from "../bindings/commands";
import { rememberDismissedNotice } from "./dismissedNotices";
import type { Notice } from "../bindings/records";
import { bannerLook } from "./noticeRules";
import "./notices.css";

/** The notice under the toolbar; title and body are drawn as plain text. */
export function NoticeBanner({ notice, onDismiss }: { notice: Notice; onDismiss: () => void }) {
  const look = bannerLook(notice);
  const dismiss = () => {
    rememberDismissedNotice(notice.id);
    onDismiss();
  };
  return (
    <div className={`vx-notice vx-notice-${notice.severity}`} role={look.role} data-testid="notice-banner">
      <span className="vx-notice-icon" aria-hidden="true">
        {look.icon}
      </span>
      <div className="vx-notice-text">
        <div className="vx-notice-title">{notice.title}</div>
        {look.showBody && <div className="vx-notice-body">{notice.body}</div>}
      </div>
      {look.linkLabel !== null && notice.url !== null && (
        <button
          type="button"
          className="vx-notice-btn vx-notice-link"
          onClick={() => void open_external_url(notice.url ?? "").catch(() => undefined)}
        >
          {look.linkLabel}
        </button>
      )}
      {look.dismiss.kind === "confirm" ? (
        <button type="button" className="vx-notice-btn vx-notice-confirm" onClick={dismiss}>
          {look.dismiss.label}
        </button>
      ) : (
        <button type="button" className="vx-notice-close" title="Dismiss" aria-label="Dismiss notice" onClick={dismiss}>
          ✕
        </button>
      )}
    </div>
  );
}
