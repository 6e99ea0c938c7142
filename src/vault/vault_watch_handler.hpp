#pragma once
// Turns folder-watcher reports into "vault-changed" events: only creations,
// removals and renames count, and none inside the vault's own folder
// (".lumadorix" anywhere in the path) or of a session log (`log.jsonl`), so a
// running recording never makes the tree re-read itself. Runs on the watcher's
// thread; touches no file and no VaultState.

#include "core/event_sink.hpp"
#include "vault/watcher.hpp"

namespace vellox::vault {

void vault_watch_handler(const WatchReport& report, core::EventSink& events);

}  // namespace vellox::vault
