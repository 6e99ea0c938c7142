import { beforeEach, describe, expect, it } from "vitest";
import { initialActiveSessionState, useActiveSessionStore } from "./activeSessionStore";

const active = () => useActiveSessionStore.getState();

beforeEach(() => useActiveSessionStore.setState({ ...initialActiveSessionState }));

describe("logging-folder bookkeeping", () => {
  it("keeps the last folder when recording stops and drops both when the session closes", () => {
    active().setLoggingFolder("COM3", "Auto Log/a");
    active().clearLoggingFolder("COM3");
    expect(active().sessionFoldersByPort).toEqual({});
    expect(active().lastLoggingFolderByPort).toEqual({ COM3: "Auto Log/a" });
    active().forgetSession("COM3");
    expect(active().lastLoggingFolderByPort).toEqual({});
  });

  it("a recording whose writes fail goes on and says why, until it is started or stopped again", () => {
    active().setLoggingFolder("COM3", "Auto Log/a");
    active().recordingFailed("COM3", "No space left on device");
    expect(active().sessionFoldersByPort).toEqual({ COM3: "Auto Log/a" });
    expect(active().recordingErrorByPort).toEqual({ COM3: "No space left on device" });
    active().setLoggingFolder("COM3", "Auto Log/a");
    expect(active().recordingErrorByPort).toEqual({});
    active().recordingFailed("COM3", "No space left on device");
    active().clearLoggingFolder("COM3");
    expect(active().recordingErrorByPort).toEqual({});
  });

  it("renames only the first entry that holds the old folder, in each map", () => {
    active().setLoggingFolder("COM3", "Auto Log/a");
    active().setLoggingFolder("COM4", "Auto Log/a");
    active().clearLoggingFolder("COM3");
    active().renameLoggingFolder("Auto Log/a", "Inbox/a");
    expect(active().sessionFoldersByPort).toEqual({ COM4: "Inbox/a" });
    expect(active().lastLoggingFolderByPort).toEqual({ COM3: "Inbox/a", COM4: "Auto Log/a" });
  });

  it("resets the pane switches only when the active session really changes", () => {
    active().setActiveSession("COM3");
    active().toggleNotes();
    active().setPlotChannels([{ label: "t", values: [1] }]);
    active().setActiveSession("COM3");
    expect(active().showNotes).toBe(true);
    active().setActiveSession(null);
    expect(active()).toMatchObject({ activeSessionKey: null, showNotes: false, plotChannels: [] });
  });
});
