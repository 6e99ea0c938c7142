// The main window's start sequence: the default vault, then tree, macros and orphans; beside it the
// session feed, the WebSocket status and the port list.
import { get_vault_tree, init_vault, scan_autolog_orphans } from "../bindings/commands";
import { on_ws_bind_error, on_ws_client_count_changed } from "../bindings/events";
import { refreshPorts } from "./connectionControls";
import { followSessions, takeInHeldSessions } from "./followSessions";
import { startSessionFeed } from "../session/store/sessionFeed";
import { errorText } from "../common/errorText";
import { showError } from "../common/windowError";
import { appVersion, defaultVaultPath } from "./facilities";
import { PANE_SNAPSHOT_PREFIX } from "./paneSnapshot";
import { useNoticeStore } from "../notices/noticeStore";
import { useVaultStore } from "../vault/vaultStore";
import { followVaultMoves } from "../vault/followVaultMoves";
import { useMacroStore } from "../macros/macroStore";
import { useShellStore } from "./shellStore";
import { removeKeysStartingWith } from "../common/storage";
import { subscriptions } from "../common/subscriptions";
import { applyStoredWsChoice } from "./settings/wsActions";

const shell = () => useShellStore.getState();
const vault = () => useVaultStore.getState();

/** Opens the default vault and reads what depends on it; the first failure ends the sequence. */
export async function startVault(isGone: () => boolean): Promise<void> {
  try {
    const path = await defaultVaultPath();
    await init_vault(path);
    if (isGone()) return;
    vault().setVaultPath(path);
    vault().setVaultTree(await get_vault_tree());
    await useMacroStore.getState().load();
    const orphans = await scan_autolog_orphans();
    if (!isGone() && orphans.length > 0) vault().setOrphans(orphans);
  } catch (failure) {
    if (!isGone()) showError(`Vault init failed: ${errorText(failure)}`);
  }
}

/**
 * Hand-over records left by pop-outs whose window never opened (a refused window, a closed program).
 * A starting main window has no detached window waiting, so every record left is stale.
 */
export function removeStaleHandovers(): void {
  removeKeysStartingWith(PANE_SNAPSHOT_PREFIX);
}

/** Runs the start sequence; returns the function that undoes subscriptions and timers. */
export function startMainWindow(): () => void {
  const { keep, add, isGone, stopAll } = subscriptions();

  removeStaleHandovers();
  appVersion()
    .then((version) => !isGone() && useNoticeStore.getState().setInstalledVersion(version))
    .catch(() => undefined);
  void startVault(isGone);

  // Sessions the program holds are taken in once their data reaches the page, so none of it goes
  // between the recording read for them and what the page hears; those opened and closed later, by
  // any window, are followed.
  let dataLive: () => void = () => undefined;
  const heard = new Promise<void>((resolve) => (dataLive = resolve));
  add(startSessionFeed({ onDataLive: () => dataLive(), follow: followSessions(isGone) }));
  add(followVaultMoves());
  void takeInHeldSessions(isGone, heard);
  keep(on_ws_client_count_changed((count) => shell().patch({ wsClientCount: count })));
  keep(on_ws_bind_error((payload) => shell().patch({ wsBindError: payload.error })));
  applyStoredWsChoice(isGone);
  void refreshPorts();

  return stopAll;
}
