import { useEffect } from "react";
import { NoticeBannerSlot, NoticeDialogs } from "../notices/NoticeLayers";
import { useNoticeStore } from "../notices/noticeStore";
import { startNotices } from "../notices/startNotices";
import { SettingsDialog } from "./dialogs/SettingsDialog";
import { ErrorBar } from "./ErrorBar";
import { ErrorBoundary } from "./ErrorBoundary";
import { ProgramLinkBanner } from "./ProgramLinkBanner";
import { Rail } from "./rail/Rail";
import { Sidebar } from "./rail/Sidebar";
import { RecordingDialogsHost } from "./RecordingDialogsHost";
import { installShortcuts } from "./shortcuts";
import { startMainWindow } from "./startup";
import { MainArea } from "./tabs/MainArea";
import { StatusBar } from "./tabs/StatusBar";
import { TabBar } from "./tabs/TabBar";
import { Toolbar } from "./toolbar/Toolbar";
import { useAppearance } from "./useAppearance";

export function AppShell() {
  useAppearance();
  useEffect(() => startMainWindow(), []);
  useEffect(() => startNotices(), []);
  useEffect(() => installShortcuts(), []);
  return (
    <div className="vx-app">
      <ErrorBoundary name="Toolbar">
        <Toolbar onHelp={() => useNoticeStore.getState().patch({ helpOpen: true })} />
      </ErrorBoundary>
      <ErrorBoundary name="Notice">
        <NoticeBannerSlot />
      </ErrorBoundary>
      <ProgramLinkBanner />
      <ErrorBar />
      <div className="vx-main-row">
        <Rail />
        <Sidebar />
        <main className="vx-main-col">
          <ErrorBoundary name="Session tabs">
            <TabBar />
          </ErrorBoundary>
          <MainArea />
        </main>
      </div>
      <ErrorBoundary name="Status bar">
        <StatusBar />
      </ErrorBoundary>
      <ErrorBoundary name="Settings">
        <SettingsDialog />
      </ErrorBoundary>
      <ErrorBoundary name="Help and updates">
        <NoticeDialogs />
      </ErrorBoundary>
      <ErrorBoundary name="Recording dialogs">
        <RecordingDialogsHost />
      </ErrorBoundary>
    </div>
  );
}
