// The update flow without its views: checks through the shell's updater with the one pending
// update, the progress of a download and install, the stored choices and the dialog's texts.
import type { DownloadEvent } from "../bindings/records";
import { flagSetting, storedSetting } from "../common/storage";
import type { SessionStatus } from "../session/store/sessionTypes";
import { errorText } from "../common/errorText";

export const UPDATE_CHECK_DELAY_MS = 8_000;
/** "Check automatically": on unless stored as "false". */
export const AUTO_UPDATE_CHECK_SETTING = flagSetting("serial_auto_update_check", true);
/** The version the user skipped in the update dialog, or null. */
export const SKIPPED_VERSION_SETTING = storedSetting<string | null>(
  "serial_update_dismissed_version",
  null,
  (text) => text,
  (version) => version ?? "",
);
export const NO_PENDING_UPDATE_TEXT = "No update is pending. Check again.";

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  body: string;
  date?: string;
}

export type UpdateCheckResult =
  | { kind: "update"; info: UpdateInfo }
  | { kind: "current" }
  | { kind: "error"; message: string };

export type UpdateProgress =
  | { phase: "idle" }
  | { phase: "downloading"; received: number; total: number | null }
  | { phase: "installing" }
  | { phase: "done" }
  | { phase: "error"; message: string };

export type { DownloadEvent };

/** An update found by the shell's updater. */
export interface UpdateHandle {
  version: string;
  currentVersion: string;
  body?: string | null;
  date?: string | null;
  downloadAndInstall: (onEvent: (event: DownloadEvent) => void) => Promise<void>;
}

/** The shell's updater check: an update newer than the installed version, or null. */
export type UpdateCheck = () => Promise<UpdateHandle | null>;

/** The progress after one download event. */
export function progressAfter(progress: UpdateProgress, event: DownloadEvent): UpdateProgress {
  switch (event.event) {
    case "Started":
      return { phase: "downloading", received: 0, total: event.data.contentLength ?? null };
    case "Progress": {
      const [received, total] = progress.phase === "downloading" ? [progress.received, progress.total] : [0, null];
      return { phase: "downloading", received: received + event.data.chunkLength, total };
    }
    case "Finished":
      return { phase: "installing" };
  }
}

function infoOf(handle: UpdateHandle): UpdateInfo {
  const info: UpdateInfo = { version: handle.version, currentVersion: handle.currentVersion, body: handle.body ?? "" };
  if (typeof handle.date === "string") info.date = handle.date;
  return info;
}

/** Checks and installs; every check replaces the one pending update. */
export class UpdateFlow {
  private pending: UpdateHandle | null = null;

  constructor(private readonly check: UpdateCheck) {}

  async checkQuietly(): Promise<UpdateInfo | null> {
    const result = await this.checkNow();
    return result.kind === "update" ? result.info : null;
  }

  async checkNow(): Promise<UpdateCheckResult> {
    try {
      this.pending = await this.check();
    } catch (failure) {
      this.pending = null;
      return { kind: "error", message: errorText(failure) };
    }
    return this.pending ? { kind: "update", info: infoOf(this.pending) } : { kind: "current" };
  }

  /** Reports each step instead of failing. */
  async downloadAndInstall(report: (progress: UpdateProgress) => void): Promise<void> {
    const update = this.pending;
    if (!update) {
      report({ phase: "error", message: NO_PENDING_UPDATE_TEXT });
      return;
    }
    let progress: UpdateProgress = { phase: "downloading", received: 0, total: null };
    try {
      await update.downloadAndInstall((event) => {
        progress = progressAfter(progress, event);
        report(progress);
      });
    } catch (failure) {
      report({ phase: "error", message: errorText(failure) });
      return;
    }
    report({ phase: "done" });
  }
}

export function autoUpdateCheckEnabled(): boolean {
  return AUTO_UPDATE_CHECK_SETTING.read();
}

export function setAutoUpdateCheck(enabled: boolean): void {
  AUTO_UPDATE_CHECK_SETTING.write(enabled);
}

export function isUpdateVersionSkipped(version: string): boolean {
  return SKIPPED_VERSION_SETTING.read() === version;
}

export function skipUpdateVersion(version: string): void {
  SKIPPED_VERSION_SETTING.write(version);
}

/** After the automatic check the dialog opens by itself unless the user skipped that version. */
export function opensDialogByItself(info: UpdateInfo): boolean {
  return !isUpdateVersionSkipped(info.version);
}

/** 1,024-based: whole bytes, whole kilobytes, megabytes with one decimal. */
export function formatDownloadSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / 1_048_576).toFixed(1)} MB`;
}

export function isBusy(progress: UpdateProgress): boolean {
  return progress.phase === "downloading" || progress.phase === "installing";
}

/** The bar's filled percentage, or null when the total is unknown (the bar is shown full and dimmed). */
export function progressPercent(received: number, total: number | null): number | null {
  if (total === null || total === 0) return null;
  return Math.min(100, Math.round((received / total) * 100));
}

export function progressSizeText(received: number, total: number | null): string {
  const done = formatDownloadSize(received);
  return total === null || total === 0 ? done : `${done} / ${formatDownloadSize(total)}`;
}

export function updateHeading(version: string): string {
  return `Vellox ${version} is available`;
}

export function installedLine(info: UpdateInfo): string {
  const released = info.date === undefined ? "" : ` · released ${info.date.slice(0, 10)}`;
  return `you have v${info.currentVersion}${released}`;
}

export function statusBarUpdateText(version: string): string {
  return `↑ ${version} available`;
}

export function mainButtonLabel(progress: UpdateProgress): string {
  if (progress.phase === "done") return "Restart now";
  return progress.phase === "error" ? "Retry" : "Download & install";
}

/** A restart ends every live session; recordings reopened from the vault do not count. */
export function hasLiveSession(statuses: Iterable<SessionStatus>): boolean {
  for (const status of statuses) if (status === "connected" || status === "waiting") return true;
  return false;
}

export function autoCheckNote(enabled: boolean): string {
  return enabled
    ? "Vellox contacts the update server once, a few seconds after launch. " +
        "No serial data, logs, or vault contents are ever sent."
    : "Vellox makes no outbound request on launch. You can still check by hand in Help → About.";
}

export function installedVersionText(version: string): string {
  return version === "" ? "—" : `v${version}`;
}
