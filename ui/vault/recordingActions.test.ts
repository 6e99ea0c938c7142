// The recording steps of the main window against their native calls: a save to the vault whose save
// or tree read fails, and the recording started at Open when one of its calls fails. The native
// steps are handed in, since neither a failing tree read nor a failing start can be brought about in
// a running program; the window's stores are the real ones.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { VaultNode } from "../bindings/records";
import { showError, useWindowError } from "../common/windowError";
import { useRecordingStore } from "../session/store/recordingStore";
import { useVaultStore } from "./vaultStore";
import { openWithAutoLog, startAutoLog, type AutoLogSteps } from "./autoLogFolder";
import { confirmSaveAutoLog, type SaveSteps } from "./recordingActions";

const PORT = "/dev/ttyUSB0";
const AUTO = "Auto Log/ttyUSB0_2026-12-17_07-30";
const SAVED = "Inbox/bench";
const TREE: VaultNode[] = [
  { id: "Inbox", name: "Inbox", nodeType: "folder", children: [], sessionId: null, portName: null, startedAt: null },
];

const folders = () => {
  const s = useRecordingStore.getState();
  return { now: s.sessionFoldersByPort[PORT], last: s.lastLoggingFolderByPort[PORT] };
};

beforeEach(() => {
  useRecordingStore.getState().forgetSession(PORT);
  useVaultStore.getState().setVaultTree([]);
  showError(null);
});

afterEach(() => vi.restoreAllMocks());

describe("Save to Vault", () => {
  /** Native steps that answer as told and note what was called. */
  function steps(save: "ok" | string, tree: "ok" | string) {
    const calls: string[] = [];
    const given: SaveSteps = {
      saveAutolog: async (port, old, name) => {
        calls.push(`save ${port} ${old} ${name}`);
        if (save !== "ok") throw save;
        return SAVED;
      },
      vaultTree: async () => {
        calls.push("tree");
        if (tree !== "ok") throw tree;
        return TREE;
      },
      closeSession: async (key) => void calls.push(`close ${key}`),
    };
    return { calls, given };
  }

  it.each<[string, boolean, "ok" | string, "ok" | string, { error: string | null; closed: boolean; folder: string; tree: boolean }]>([
    ["from the recording bar", false, "ok", "ok", { error: null, closed: false, folder: SAVED, tree: true }],
    ["on closing the tab", true, "ok", "ok", { error: null, closed: true, folder: AUTO, tree: true }],
    [
      "a failed save on closing",
      true,
      "Is a directory",
      "ok",
      { error: "Save failed: Is a directory", closed: false, folder: AUTO, tree: false },
    ],
    [
      "a failed tree read after the save, on closing",
      true,
      "ok",
      "Vault not initialized",
      { error: "Save failed: Vault not initialized", closed: false, folder: AUTO, tree: false },
    ],
    [
      "a failed tree read after the save, from the recording bar",
      false,
      "ok",
      "Vault not initialized",
      { error: "Save failed: Vault not initialized", closed: false, folder: AUTO, tree: false },
    ],
  ])("%s", async (_name, closeAfter, save, tree, after) => {
    useRecordingStore.getState().setLoggingFolder(PORT, AUTO);
    useRecordingStore.getState().setSaveDialog({ portName: PORT, autoLogPath: AUTO, value: "bench", closeAfter });
    const run = steps(save, tree);
    await confirmSaveAutoLog(" bench ", run.given);
    expect(useRecordingStore.getState().saveDialog).toBeNull();
    expect(useWindowError.getState().errorText).toBe(after.error);
    expect(run.calls.includes(`close ${PORT}`)).toBe(after.closed);
    expect(run.calls[0]).toBe(`save ${PORT} ${AUTO} bench`);
    expect(folders()).toEqual({ now: after.folder, last: after.folder });
    expect(useVaultStore.getState().vaultTree).toEqual(after.tree ? TREE : []);
  });
});

describe("the recording started at Open", () => {
  const SETTINGS = { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };

  function steps(failing: "no folder" | "vaultTree" | null) {
    const given: AutoLogSteps = {
      openRecorded: async () => (failing === "no folder" ? null : AUTO),
      vaultTree: async () => {
        if (failing === "vaultTree") throw "Vault not initialized";
        return TREE;
      },
    };
    return given;
  }

  // As connectPort does: the port opened with its new folder, then the maps.
  async function recordAtOpen(given: AutoLogSteps): Promise<void> {
    const folder = await openWithAutoLog(PORT, SETTINGS, given);
    if (folder !== null) await startAutoLog(PORT, folder, given);
  }

  it.each<[string, "no folder" | "vaultTree" | null, string | undefined]>([
    ["records into a new Auto Log folder", null, AUTO],
    ["no folder could be made: unrecorded, told on the console only", "no folder", undefined],
    ["a failed tree read: still recording, told on the console only", "vaultTree", AUTO],
  ])("%s", async (_name, failing, folder) => {
    const console = vi.spyOn(globalThis.console, "error").mockImplementation(() => undefined);
    showError("COM3: Connection lost");
    await recordAtOpen(steps(failing));
    expect(useWindowError.getState().errorText).toBe("COM3: Connection lost");
    expect(folders()).toEqual({ now: folder, last: folder });
    if (failing === null) expect(console).not.toHaveBeenCalled();
    else expect(console).toHaveBeenCalledWith("Auto-log failed:", expect.anything());
  });
});
