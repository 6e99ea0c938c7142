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

describe("following the announced place of a session's recording", () => {
  const folders = (map: Record<string, string>) => ({ ...initialRecordingState, sessionFoldersByPort: map, lastLoggingFolderByPort: map });

  it.each<[string, Record<string, string>, string | null, Record<string, string>, Record<string, string>]>([
    ["another window saved it", { COM3: "Auto Log/a" }, "Inbox/saved", { COM3: "Inbox/saved" }, { COM3: "Inbox/saved" }],
    ["another window stopped it", { COM3: "Auto Log/a" }, null, {}, { COM3: "Auto Log/a" }],
    ["another window started it", {}, "Bench/run", { COM3: "Bench/run" }, { COM3: "Bench/run" }],
    ["it is where the window shows it", { COM3: "Inbox/saved" }, "Inbox/saved", { COM3: "Inbox/saved" }, { COM3: "Inbox/saved" }],
  ])("when %s, the window shows the new place and keeps the last one", (_name, before, announced, now, last) => {
    useRecordingStore.setState(folders(before));
    recording().followRecording("COM3", announced);
    expect(recording().sessionFoldersByPort).toEqual(now);
    expect(recording().lastLoggingFolderByPort).toEqual(last);
    expect(recording().announcedPorts).toEqual({ COM3: true });
  });

  it("keeps a write failure shown while the place stays, and drops it when the recording moves", () => {
    recording().setLoggingFolder("COM3", "Auto Log/a");
    recording().recordingFailed("COM3", "No space left on device");
    recording().followRecording("COM3", "Auto Log/a");
    expect(recording().recordingErrorByPort).toEqual({ COM3: "No space left on device" });
    recording().followRecording("COM3", "Inbox/a");
    expect(recording().recordingErrorByPort).toEqual({});
  });

  it("a detached window stopped from elsewhere keeps its notes and comments on the folder", () => {
    useRecordingStore.setState({ ...folders({ COM3: "Inbox/a" }), afterStop: "keep-folder" });
    recording().followRecording("COM3", null);
    expect(folderOf(recording(), "COM3", "connected")).toBe("Inbox/a");
  });
});

describe("taking in a session's recording as the program answers it", () => {
  type Maps = Record<string, string>;
  it.each<[string, boolean, string | null, string | null, Maps, Maps]>([
    ["recording", false, "Auto Log/a", "Auto Log/a", { COM3: "Auto Log/a" }, { COM3: "Auto Log/a" }],
    ["stopped: it offers to resume", false, null, "Auto Log/a", {}, { COM3: "Auto Log/a" }],
    ["never recorded", false, null, null, {}, {}],
    ["stopped, after an announcement of a newer place", true, null, "Auto Log/a", { COM3: "Inbox/new" }, { COM3: "Inbox/new" }],
  ])("%s", (_name, announcedFirst, folder, last, now, lastNow) => {
    if (announcedFirst) recording().followRecording("COM3", "Inbox/new");
    recording().takeInRecording("COM3", folder, last);
    expect(recording().sessionFoldersByPort).toEqual(now);
    expect(recording().lastLoggingFolderByPort).toEqual(lastNow);
  });

  it("an announcement that stopped it leaves it the last folder the answer names", () => {
    recording().followRecording("COM3", null);
    recording().takeInRecording("COM3", "Auto Log/a", "Auto Log/a");
    expect(recording().sessionFoldersByPort).toEqual({});
    expect(recording().lastLoggingFolderByPort).toEqual({ COM3: "Auto Log/a" });
  });
});
