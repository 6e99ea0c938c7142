// The main window's notice banner, update dialog, help window and walkthrough, wired to the
// notice store. The walkthrough is drawn last so it stays above an update dialog opened under it.
import { useSessionStore } from "../session/store/sessionStore";
import { HelpModal } from "./HelpModal";
import { NoticeBanner } from "./NoticeBanner";
import { useNoticeStore } from "./noticeStore";
import { OnboardingWalkthrough } from "./OnboardingWalkthrough";
import { UpdateModal } from "./UpdateModal";
import { type UpdateInfo, hasLiveSession, statusBarUpdateText, updateHeading } from "./updateFlow";
import "./notices.css";

const patch = (partial: Parameters<ReturnType<typeof useNoticeStore.getState>["patch"]>[0]) =>
  useNoticeStore.getState().patch(partial);

/** Offers the update whether or not its version was skipped: the user asked. */
const offerUpdate = (info: UpdateInfo) => patch({ offeredUpdate: info, helpOpen: false, updateDialogOpen: true });

export function NoticeBannerSlot() {
  const notice = useNoticeStore((s) => s.notice);
  return notice && <NoticeBanner notice={notice} onDismiss={() => patch({ notice: null })} />;
}

function LiveUpdateModal({ info }: { info: UpdateInfo }) {
  const live = useSessionStore((s) => hasLiveSession([...s.sessions.values()].map((session) => session.status)));
  return <UpdateModal info={info} hasLiveSession={live} onClose={() => patch({ updateDialogOpen: false })} />;
}

export function NoticeDialogs() {
  const { offeredUpdate, updateDialogOpen, helpOpen, walkthrough, installedVersion } = useNoticeStore();
  return (
    <>
      {offeredUpdate && updateDialogOpen && <LiveUpdateModal info={offeredUpdate} />}
      {helpOpen && (
        <HelpModal
          version={installedVersion}
          onClose={() => patch({ helpOpen: false })}
          onShowWalkthrough={() => patch({ helpOpen: false, walkthrough: "help" })}
          onUpdateFound={offerUpdate}
        />
      )}
      {walkthrough !== "closed" && (
        <OnboardingWalkthrough isHelp={walkthrough === "help"} onDone={() => patch({ walkthrough: "closed" })} />
      )}
    </>
  );
}

export function UpdateStatusButton() {
  const offered = useNoticeStore((s) => s.offeredUpdate);
  const open = useNoticeStore((s) => s.updateDialogOpen);
  if (!offered || open) return null;
  return (
    <button
      type="button"
      className="vx-update-offer"
      title={updateHeading(offered.version)}
      onClick={() => patch({ updateDialogOpen: true })}
    >
      {statusBarUpdateText(offered.version)}
    </button>
  );
}
