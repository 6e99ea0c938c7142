// The recording a port starts at Open while automatic recording is on: the port opened with a new
// "Auto Log" folder (made by the native side once the device is open, so that it records from the
// first byte and a port that cannot be opened leaves nothing behind), and what the window's stores
// learn once it opened.
import { get_vault_tree, open_port_with_autolog } from "../bindings/commands";
import type { PortSettings, VaultNode } from "../bindings/records";
import { useRecordingStore } from "../session/store/recordingStore";
import { useVaultStore } from "./vaultStore";

/** The native steps of the recording started at Open; a test hands in its own to make one fail. */
export interface AutoLogSteps {
  openRecorded: (portName: string, settings: PortSettings) => Promise<string | null>;
  vaultTree: () => Promise<VaultNode[]>;
}

const AUTO_LOG_STEPS: AutoLogSteps = { openRecorded: open_port_with_autolog, vaultTree: get_vault_tree };

/**
 * Opens `port` recording into a new "Auto Log" folder and answers the folder; null when none could be
 * made (the port opened unrecorded, told on the developer console). Rejects as the open does.
 */
export async function openWithAutoLog(
  port: string,
  settings: PortSettings,
  steps: AutoLogSteps = AUTO_LOG_STEPS,
): Promise<string | null> {
  const folder = await steps.openRecorded(port, settings);
  if (folder === null) console.error("Auto-log failed:", `no recording folder could be made for ${port}`);
  return folder;
}

/**
 * The port opened recording into `folder`: the recording maps and the tree follow. A failed tree read
 * goes to the developer console only; the recording bar already shows that the port records.
 */
export async function startAutoLog(port: string, folder: string, steps: AutoLogSteps = AUTO_LOG_STEPS): Promise<void> {
  useRecordingStore.getState().setLoggingFolder(port, folder);
  try {
    useVaultStore.getState().setVaultTree(await steps.vaultTree());
  } catch (failure) {
    console.error("Auto-log failed:", failure);
  }
}
