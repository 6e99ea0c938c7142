// The recording a port starts at Open while automatic recording is on: its "Auto Log" folder, made
// before the port opens so that it records from the first byte, and what the window's stores learn
// once the port opened with it.
import { create_autolog_folder, discard_autolog, get_vault_tree } from "../bindings/commands";
import type { VaultNode } from "../bindings/records";
import { useRecordingStore } from "../session/store/recordingStore";
import { useVaultStore } from "./vaultStore";

/** The native steps of the recording started at Open; a test hands in its own to make one fail. */
export interface AutoLogSteps {
  createFolder: (portName: string, baudRate: number) => Promise<string>;
  vaultTree: () => Promise<VaultNode[]>;
}

const AUTO_LOG_STEPS: AutoLogSteps = { createFolder: create_autolog_folder, vaultTree: get_vault_tree };

/**
 * A fresh "Auto Log" folder for `port`, made before the port opens so that it records from its first
 * byte; null when none can be made (the port then opens unrecorded, told on the developer console).
 */
export async function newAutoLogFolder(
  port: string,
  baudRate: number,
  steps: AutoLogSteps = AUTO_LOG_STEPS,
): Promise<string | null> {
  try {
    return await steps.createFolder(port, baudRate);
  } catch (failure) {
    console.error("Auto-log failed:", failure);
    return null;
  }
}

/** The port did not open: its fresh folder holds nothing and goes. */
export function dropAutoLogFolder(folder: string): void {
  void discard_autolog(folder).catch(() => undefined);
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
