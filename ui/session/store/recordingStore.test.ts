import { beforeEach, describe, expect, it } from "vitest";
import { folderOf, initialRecordingState, useRecordingStore, type AfterStop } from "./recordingStore";

const recording = () => useRecordingStore.getState();

beforeEach(() => useRecordingStore.setState({ ...initialRecordingState }));

describe("logging-folder bookkeeping", () => {
  it("keeps the last folder when recording stops and drops both when the session closes", () => {
    recording().setLoggingFolder("COM3", "Auto Log/a");
    recording().clearLoggingFolder("COM3");
    expect(recording().sessionFoldersByPort).toEqual({});
    expect(recording().lastLoggingFolderByPort).toEqual({ COM3: "Auto Log/a" });
    recording().forgetSession("COM3");
    expect(recording().lastLoggingFolderByPort).toEqual({});
  });

  it("a recording whose writes fail goes on and says why, until they work again or it is started or stopped again", () => {
    recording().setLoggingFolder("COM3", "Auto Log/a");
    recording().setLoggingFolder("COM4", "Auto Log/b");
    recording().recordingFailed("COM3", "No space left on device");
    recording().recordingFailed("COM4", "No space left on device");
    expect(recording().sessionFoldersByPort).toEqual({ COM3: "Auto Log/a", COM4: "Auto Log/b" });
    recording().recordingResumed("COM4");
    expect(recording().recordingErrorByPort).toEqual({ COM3: "No space left on device" });
    recording().setLoggingFolder("COM3", "Auto Log/a");
    expect(recording().recordingErrorByPort).toEqual({});
    recording().recordingFailed("COM3", "No space left on device");
    recording().clearLoggingFolder("COM3");
    expect(recording().recordingErrorByPort).toEqual({});
  });

  it("renames only the first entry that holds the old folder, in each map", () => {
    recording().setLoggingFolder("COM3", "Auto Log/a");
    recording().setLoggingFolder("COM4", "Auto Log/a");
    recording().clearLoggingFolder("COM3");
    recording().renameLoggingFolder("Auto Log/a", "Inbox/a");
    expect(recording().sessionFoldersByPort).toEqual({ COM4: "Inbox/a" });
    expect(recording().lastLoggingFolderByPort).toEqual({ COM3: "Inbox/a", COM4: "Auto Log/a" });
  });

  it.each<[AfterStop, string | null]>([
    ["release-folder", null],
    ["keep-folder", "Bench/run 1"],
  ])("after a stop under %s the live session's folder is %s", (afterStop, folder) => {
    useRecordingStore.setState({ afterStop });
    recording().setLoggingFolder("COM3", "Bench/run 1");
    expect(folderOf(recording(), "COM3", "connected")).toBe("Bench/run 1");
    recording().clearLoggingFolder("COM3");
    expect(folderOf(recording(), "COM3", "connected")).toBe(folder);
    expect(folderOf(recording(), "Inbox/run 2", "historical")).toBe("Inbox/run 2");
    recording().forgetSession("COM3");
    expect(folderOf(recording(), "COM3", "connected")).toBeNull();
  });
});
