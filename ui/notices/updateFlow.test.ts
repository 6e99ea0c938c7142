import { afterEach, describe, expect, it } from "vitest";
import {
  autoUpdateCheckEnabled,
  formatDownloadSize,
  hasLiveSession,
  installedLine,
  isUpdateVersionSkipped,
  mainButtonLabel,
  NO_PENDING_UPDATE_TEXT,
  opensDialogByItself,
  progressAfter,
  progressPercent,
  progressSizeText,
  setAutoUpdateCheck,
  skipUpdateVersion,
  UpdateFlow,
  type DownloadEvent,
  type UpdateHandle,
  type UpdateProgress,
} from "./updateFlow";

afterEach(() => localStorage.clear());

// The keys earlier versions wrote: a user's choices read on as they were.
const AUTO_UPDATE_CHECK_KEY = "serial_auto_update_check";
const DISMISSED_VERSION_KEY = "serial_update_dismissed_version";

/** An update as the shell's updater hands it over, downloading by replaying `events`. */
function update(events: DownloadEvent[], failure?: string, over: Partial<UpdateHandle> = {}): UpdateHandle {
  return {
    version: "1.2.0",
    currentVersion: "1.0.5",
    body: "Fixes",
    date: "2025-03-01T10:00:00Z",
    downloadAndInstall: (onEvent) => {
      events.forEach(onEvent);
      return failure === undefined ? Promise.resolve() : Promise.reject(new Error(failure));
    },
    ...over,
  };
}

describe("download progress", () => {
  const downloading = (received: number, total: number | null): UpdateProgress => ({
    phase: "downloading",
    received,
    total,
  });
  it.each<[string, UpdateProgress, DownloadEvent, UpdateProgress]>([
    ["Started with a length", { phase: "idle" }, { event: "Started", data: { contentLength: 5000 } }, downloading(0, 5000)],
    ["Started without a length", { phase: "idle" }, { event: "Started", data: {} }, downloading(0, null)],
    ["Started resets the count", downloading(700, 5000), { event: "Started", data: { contentLength: 10 } }, downloading(0, 10)],
    ["Progress adds its chunk", downloading(1000, 5000), { event: "Progress", data: { chunkLength: 512 } }, downloading(1512, 5000)],
    ["Progress before Started counts from 0", { phase: "idle" }, { event: "Progress", data: { chunkLength: 9 } }, downloading(9, null)],
    ["Finished installs", downloading(5000, 5000), { event: "Finished" }, { phase: "installing" }],
  ])("%s", (_name, before, event, after) => expect(progressAfter(before, event)).toEqual(after));
});

describe("checking and installing", () => {
  const run = async (flow: UpdateFlow) => {
    const reports: UpdateProgress[] = [];
    await flow.downloadAndInstall((p) => reports.push(p));
    return reports;
  };

  it("reports every step of a download, then done", async () => {
    const events: DownloadEvent[] = [
      { event: "Started", data: { contentLength: 2048 } },
      { event: "Progress", data: { chunkLength: 1024 } },
      { event: "Progress", data: { chunkLength: 1024 } },
      { event: "Finished" },
    ];
    const flow = new UpdateFlow(() => Promise.resolve(update(events)));
    expect(await flow.checkNow()).toEqual({
      kind: "update",
      info: { version: "1.2.0", currentVersion: "1.0.5", body: "Fixes", date: "2025-03-01T10:00:00Z" },
    });
    expect(await run(flow)).toEqual([
      { phase: "downloading", received: 0, total: 2048 },
      { phase: "downloading", received: 1024, total: 2048 },
      { phase: "downloading", received: 2048, total: 2048 },
      { phase: "installing" },
      { phase: "done" },
    ]);
  });

  it("reports a failed install as an error to retry", async () => {
    const flow = new UpdateFlow(() => Promise.resolve(update([{ event: "Finished" }], "signature mismatch")));
    await flow.checkQuietly();
    expect(await run(flow)).toEqual([{ phase: "installing" }, { phase: "error", message: "signature mismatch" }]);
  });

  it("a later failed check empties the pending update", async () => {
    let answer: () => Promise<UpdateHandle | null> = () => Promise.resolve(update([]));
    const flow = new UpdateFlow(() => answer());
    expect((await flow.checkQuietly())?.version).toBe("1.2.0");
    answer = () => Promise.reject(new Error("offline"));
    expect(await flow.checkNow()).toEqual({ kind: "error", message: "offline" });
    expect(await run(flow)).toEqual([{ phase: "error", message: NO_PENDING_UPDATE_TEXT }]);
  });

  it.each<[string, () => Promise<UpdateHandle | null>]>([
    ["nothing newer", () => Promise.resolve(null)],
    ["a failed check", () => Promise.reject(new Error("offline"))],
  ])("a quiet check answers null for %s", async (_name, check) => {
    expect(await new UpdateFlow(check).checkQuietly()).toBeNull();
  });

  it("gives release notes absent from the updater as an empty text", async () => {
    const flow = new UpdateFlow(() => Promise.resolve(update([], undefined, { body: null, date: null })));
    expect(await flow.checkQuietly()).toEqual({ version: "1.2.0", currentVersion: "1.0.5", body: "" });
  });
});

describe("stored choices", () => {
  it.each<[string | null, boolean]>([
    [null, true],
    ["true", true],
    ["False", true],
    ["false", false],
  ])("automatic check with %j stored: %s", (stored, on) => {
    if (stored !== null) localStorage.setItem(AUTO_UPDATE_CHECK_KEY, stored);
    expect(autoUpdateCheckEnabled()).toBe(on);
  });

  it("stores the switch and the skipped version", () => {
    setAutoUpdateCheck(false);
    expect(localStorage.getItem(AUTO_UPDATE_CHECK_KEY)).toBe("false");
    expect(isUpdateVersionSkipped("1.2.0")).toBe(false);
    skipUpdateVersion("1.2.0");
    expect(localStorage.getItem(DISMISSED_VERSION_KEY)).toBe("1.2.0");
    expect(isUpdateVersionSkipped("1.2.0")).toBe(true);
    expect(isUpdateVersionSkipped("1.2.1")).toBe(false);
  });

  it("keeps the dialog shut after the automatic check only for the skipped version", () => {
    const info = (version: string) => ({ version, currentVersion: "1.0.5", body: "" });
    expect(opensDialogByItself(info("1.2.0"))).toBe(true);
    skipUpdateVersion("1.2.0");
    expect(opensDialogByItself(info("1.2.0"))).toBe(false);
    expect(opensDialogByItself(info("1.2.1"))).toBe(true);
  });
});

describe("dialog texts", () => {
  it.each<[number, string]>([
    [512, "512 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1_535, "1 KB"],
    [1_536, "2 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1.0 MB"],
    [5_400_000, "5.1 MB"],
  ])("%i bytes", (n, text) => expect(formatDownloadSize(n)).toBe(text));

  it.each<[number, number | null, number | null, string]>([
    [1024, 2048, 50, "1 KB / 2 KB"],
    [3000, 2048, 100, "3 KB / 2 KB"],
    [700, null, null, "700 B"],
    [700, 0, null, "700 B"],
  ])("%i of %s", (received, total, percent, text) => {
    expect(progressPercent(received, total)).toBe(percent);
    expect(progressSizeText(received, total)).toBe(text);
  });

  it("shows the release day only", () => {
    expect(installedLine({ version: "1.2.0", currentVersion: "1.0.5", body: "", date: "2025-03-01T10:00:00Z" })).toBe(
      "you have v1.0.5 · released 2025-03-01",
    );
    expect(installedLine({ version: "1.2.0", currentVersion: "1.0.5", body: "" })).toBe("you have v1.0.5");
  });

  it.each<[UpdateProgress, string]>([
    [{ phase: "idle" }, "Download & install"],
    [{ phase: "error", message: "x" }, "Retry"],
    [{ phase: "done" }, "Restart now"],
  ])("main button in %j", (progress, label) => expect(mainButtonLabel(progress)).toBe(label));

  it("warns about a restart only while a port is live", () => {
    expect(hasLiveSession(["historical"])).toBe(false);
    expect(hasLiveSession(["historical", "waiting"])).toBe(true);
  });
});
