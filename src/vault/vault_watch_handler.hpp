#pragma once
// Turns folder-watcher reports into "vault-changed" events: only creations,
// removals and renames count, and none inside the vault's own folder
// (".lumadorix" anywhere in the path) or of a session log (`log.jsonl`), so a
// running recording never makes the tree re-read itself.
//
// The temporary files of atomic writes are not entries of the vault: their
// creation and removal are dropped, and a temporary file renamed onto its
// target replaces the target's contents, which is a modification (dropped).
// A new file written atomically appears as a creation of the file itself.
//
// Runs on the watcher's thread; touches no file and no VaultState.

#include "core/event_sink.hpp"
#include "vault/watcher.hpp"

namespace vellox::vault {

void vault_watch_handler(const WatchReport& report, core::EventSink& events);

}  // namespace vellox::vault
