#pragma once
// The open vault: the index database with the folder watcher, and the root.
// (Placeholder shape: the vault subsystem fills it in.)

namespace vellox::vault {

class VaultState;

}  // namespace vellox::vault
