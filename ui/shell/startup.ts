// The main window's start sequence: the default vault, then tree, macros and orphans; beside it the
// native events, the WebSocket status, the 33 ms fold and the port list.
import { get_vault_tree, get_ws_status, init_vault, scan_autolog_orphans } from "../bindings/commands";
import {
  on_serial_data,
  on_serial_disconnected,
  on_recording_error,
  on_serial_error,
  on_serial_reconnected,
  on_ws_bind_error,
  on_ws_client_count_changed,
} from "../bindings/events";
import { refreshPorts } from "../session/connectionControls";
import { useSessionStore } from "../session/sessionStore";
import { ChunkQueue, startFlushTimer } from "./chunkQueue";
import { errorText } from "./errorText";
import { appVersion, defaultVaultPath } from "./facilities";
import { PANE_SNAPSHOT_PREFIX } from "./paneSnapshot";
import { useShellStore } from "./shellStore";
import { removeKey } from "./storage";

const shell = () => useShellStore.getState();

/** Opens the default vault and reads what depends on it; the first failure ends the sequence. */
export async function startVault(isGone: () => boolean): Promise<void> {
  try {
    const path = await defaultVaultPath();
    await init_vault(path);
    if (isGone()) return;
    shell().patch({ vaultPath: path });
    shell().patch({ vaultTree: await get_vault_tree() });
    // The macro list is loaded by the macro panel once it exists.
    const orphans = await scan_autolog_orphans();
    if (!isGone() && orphans.length > 0) shell().patch({ orphans });
  } catch (failure) {
    if (!isGone()) shell().setError(`Vault init failed: ${errorText(failure)}`);
  }
}

/**
 * Hand-over records left by pop-outs whose window never opened (a refused window, a closed program).
 * A starting main window has no detached window waiting, so every record left is stale.
 */
export function removeStaleHandovers(): void {
  try {
    const stale: string[] = [];
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key?.startsWith(PANE_SNAPSHOT_PREFIX)) stale.push(key);
    }
    stale.forEach(removeKey);
  } catch {
    // no storage: nothing to clean
  }
}

/** Runs the start sequence; returns the function that undoes subscriptions and timers. */
export function startMainWindow(): () => void {
  let gone = false;
  const stops: Array<() => void> = [];
  const isGone = () => gone;
  const keep = (subscription: Promise<() => void>) => {
    subscription
      .then((unlisten) => (gone ? unlisten() : stops.push(unlisten)))
      .catch((failure: unknown) => console.error("event subscription failed:", failure));
  };

  removeStaleHandovers();
  appVersion()
    .then((version) => !gone && shell().patch({ installedVersion: version }))
    .catch(() => undefined);
  void startVault(isGone);

  const queue = new ChunkQueue();
  const sessions = () => useSessionStore.getState();
  keep(on_serial_data((payload) => queue.push(payload)));
  keep(
    on_serial_error((payload) => {
      sessions().setStatus(payload.port, "waiting");
      shell().setError(`${payload.port}: ${payload.error}`);
    }),
  );
  keep(on_recording_error((payload) => shell().recordingFailed(payload.port, payload.error)));
  keep(on_serial_disconnected((payload) => sessions().setStatus(payload.session_key, "waiting")));
  keep(on_serial_reconnected((payload) => sessions().setStatus(payload.session_key, "connected")));
  keep(on_ws_client_count_changed((count) => shell().patch({ wsClientCount: count })));
  keep(on_ws_bind_error((payload) => shell().patch({ wsBindError: payload.error })));
  get_ws_status()
    .then((status) => !gone && shell().patch({ wsClientCount: status.client_count }))
    .catch(() => undefined);
  stops.push(startFlushTimer(queue, (items) => sessions().appendDataBatch(items)));
  void refreshPorts();

  return () => {
    gone = true;
    for (const stop of stops.splice(0)) stop();
  };
}
