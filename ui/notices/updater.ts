// The one update flow of the main window, driven through the shell's updater facility.
import { updater_check, updater_download_and_install } from "../bindings/commands";
import { type UpdateHandle, UpdateFlow } from "./updateFlow";

async function checkWithUpdater(): Promise<UpdateHandle | null> {
  const offer = await updater_check();
  if (offer === null) return null;
  return {
    ...offer,
    // Pinned to the version the user was shown, so a newer release never installs unseen.
    downloadAndInstall: (onEvent) => updater_download_and_install(offer.version, onEvent),
  };
}

export const updateFlow = new UpdateFlow(checkWithUpdater);
