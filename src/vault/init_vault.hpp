#pragma once
// init_vault: opens the vault at an absolute root folder and makes it the open
// vault of `state`: creates ".lumadorix" and "Auto Log" (with every missing
// parent), opens the index database with its schema of version 1, subscribes
// to the root's shared folder watcher (which emits "vault-changed" through
// `events`), and only then replaces both slots. A failure leaves the slots as
// they were. An index that is a FIFO, a device or a socket is refused ("Not a
// regular file: .lumadorix/index.sqlite") before the engine could wait on it.
// `events` must outlive `state`.

#include <string>

#include "core/event_sink.hpp"
#include "core/result.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

[[nodiscard]] Result<> init_vault(VaultState& state, core::EventSink& events,
                                  const std::string& vault_path);

}  // namespace vellox::vault
