// The main window's notice fetch, automatic update check and first-run walkthrough. Both timers are
// re-armed whenever "Check automatically" changes; every failure here stays silent.
import { get_notice } from "../bindings/commands";
import { DelayedCheck } from "./delayedCheck";
import { isNoticeDismissed } from "./dismissedNotices";
import { NOTICE_FETCH_DELAY_MS, fetchNotice, noticeAfterFetch } from "./noticeRules";
import { useNoticeStore } from "./noticeStore";
import { updateFlow } from "./updater";
import { UPDATE_CHECK_DELAY_MS, autoUpdateCheckEnabled, opensDialogByItself } from "./updateFlow";
import { showWalkthroughAtStart } from "./walkthrough";

const notices = () => useNoticeStore.getState();

/** Starts the checks; returns the function that cancels them and ignores answers still on their way. */
export function startNotices(): () => void {
  let gone = false;
  const fetchCheck = new DelayedCheck(NOTICE_FETCH_DELAY_MS, () => {
    void fetchNotice(get_notice).then((fetched) => {
      if (!gone) notices().patch({ notice: noticeAfterFetch(notices().notice, fetched, isNoticeDismissed) });
    });
  });
  const updateCheck = new DelayedCheck(UPDATE_CHECK_DELAY_MS, () => {
    void updateFlow.checkQuietly().then((info) => {
      if (gone || info === null) return;
      notices().patch({ offeredUpdate: info, updateDialogOpen: notices().updateDialogOpen || opensDialogByItself(info) });
    });
  });
  const arm = (enabled: boolean) => {
    fetchCheck.arm(enabled);
    updateCheck.arm(enabled);
  };

  const autoCheck = autoUpdateCheckEnabled();
  notices().patch({ autoCheck, walkthrough: showWalkthroughAtStart() ? "first-run" : "closed" });
  arm(autoCheck);
  const unsubscribe = useNoticeStore.subscribe((state, previous) => {
    if (state.autoCheck !== previous.autoCheck) arm(state.autoCheck);
  });
  return () => {
    gone = true;
    unsubscribe();
    fetchCheck.cancel();
    updateCheck.cancel();
  };
}
