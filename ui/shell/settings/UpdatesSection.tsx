import { useNoticeStore } from "../../notices/noticeStore";
import { autoCheckNote, installedVersionText, setAutoUpdateCheck } from "../../notices/updateFlow";

function switchAutoCheck(enabled: boolean): void {
  setAutoUpdateCheck(enabled);
  useNoticeStore.getState().patch({ autoCheck: enabled });
}

export function UpdatesSection() {
  const enabled = useNoticeStore((s) => s.autoCheck);
  const version = useNoticeStore((s) => s.installedVersion);
  return (
    <section className="vx-settings-section" aria-label="Updates">
      <div className="vx-section-heading">Updates</div>
      <div className="vx-settings-row">
        <span>Check automatically</span>
        <span className="vx-segmented">
          <button type="button" aria-pressed={enabled} onClick={() => switchAutoCheck(true)}>
            On
          </button>
          <button type="button" aria-pressed={!enabled} onClick={() => switchAutoCheck(false)}>
            Off
          </button>
        </span>
      </div>
      <p className="vx-muted vx-small">{autoCheckNote(enabled)}</p>
      <div className="vx-settings-row">
        <span>Installed version</span>
        <span className="vx-mono" data-testid="installed-version">
          {installedVersionText(version)}
        </span>
      </div>
    </section>
  );
}
