// Reading the vault tree again: at once after the window's own changes, and 300 ms after the last
// of a burst of "vault-changed" events while the vault browser is shown.
import { get_vault_tree } from "../bindings/commands";
import { on_vault_changed } from "../bindings/events";
import { subscriptions } from "../common/subscriptions";
import { useVaultStore } from "./vaultStore";

export const VAULT_REFRESH_DELAY_MS = 300;

/** Reads the tree into the store; a failure keeps the old tree and goes to the console only. */
export async function refreshVaultTree(): Promise<void> {
  try {
    useVaultStore.getState().setVaultTree(await get_vault_tree());
  } catch (failure) {
    console.error("Failed to refresh vault tree:", failure);
  }
}

/** Listens for "vault-changed"; answers the function that stops listening and cancels the timer. */
export function watchVaultChanges(refresh: () => void = () => void refreshVaultTree()): () => void {
  const { keep, add, stopAll } = subscriptions();
  let timer: ReturnType<typeof setTimeout> | undefined;
  keep(
    on_vault_changed(() => {
      clearTimeout(timer);
      timer = setTimeout(refresh, VAULT_REFRESH_DELAY_MS);
    }),
  );
  add(() => clearTimeout(timer));
  return stopAll;
}
