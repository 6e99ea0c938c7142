import { beforeEach, describe, expect, it } from "vitest";
import { initialShellState, useShellStore } from "./shellStore";

const shell = () => useShellStore.getState();

beforeEach(() => useShellStore.setState({ ...initialShellState }));

describe("logging-folder bookkeeping", () => {
  it("keeps the last folder when recording stops and drops both when the session closes", () => {
    shell().setLoggingFolder("COM3", "Auto Log/a");
    shell().clearLoggingFolder("COM3");
    expect(shell().sessionFoldersByPort).toEqual({});
    expect(shell().lastLoggingFolderByPort).toEqual({ COM3: "Auto Log/a" });
    shell().forgetSession("COM3");
    expect(shell().lastLoggingFolderByPort).toEqual({});
  });

  it("a recording that failed stops, says why in the error bar and the pane, until it records again", () => {
    shell().setLoggingFolder("COM3", "Auto Log/a");
    shell().recordingFailed("COM3", "No space left on device");
    expect(shell().sessionFoldersByPort).toEqual({});
    expect(shell().lastLoggingFolderByPort).toEqual({ COM3: "Auto Log/a" });
    expect(shell().recordingErrorByPort).toEqual({ COM3: "No space left on device" });
    expect(shell().errorText).toBe("COM3: recording stopped: No space left on device");
    shell().setLoggingFolder("COM3", "Auto Log/a");
    expect(shell().recordingErrorByPort).toEqual({});
  });

  it("renames only the first entry that holds the old folder, in each map", () => {
    shell().setLoggingFolder("COM3", "Auto Log/a");
    shell().setLoggingFolder("COM4", "Auto Log/a");
    shell().clearLoggingFolder("COM3");
    shell().renameLoggingFolder("Auto Log/a", "Inbox/a");
    expect(shell().sessionFoldersByPort).toEqual({ COM4: "Inbox/a" });
    expect(shell().lastLoggingFolderByPort).toEqual({ COM3: "Inbox/a", COM4: "Auto Log/a" });
  });

  it("resets the pane switches only when the active session really changes", () => {
    shell().setActiveSession("COM3");
    shell().patch({ showNotes: true, plotChannels: [{ label: "t", values: [1] }] });
    shell().setActiveSession("COM3");
    expect(shell().showNotes).toBe(true);
    shell().setActiveSession(null);
    expect(shell()).toMatchObject({ activeSessionKey: null, showNotes: false, plotChannels: [] });
  });
});
