#pragma once
// The item commands of the vault browser: create, rename, move, delete and
// reveal folders and session folders. Each copies the root, checks the vault
// path rule, works on disk, then keeps the index row of the item in step
// (best effort). Renames and moves never replace an existing entry.
// Every path is resolved first (VaultBounds): one whose links lead out of the
// vault, or into the vault's own folder, is refused before anything changes.
// A link named as the item is itself what is renamed, moved or deleted; what it
// leads to is never changed. A refused move leaves no folder behind.
// Run on the event-loop thread, one at a time.

#include <string>

#include "core/result.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

[[nodiscard]] Result<> create_folder(const VaultState& state, const std::string& parent_path,
                                     const std::string& name);
[[nodiscard]] Result<> rename_item(VaultState& state, const std::string& rel_path,
                                   const std::string& new_name);
[[nodiscard]] Result<> move_item(VaultState& state, const std::string& rel_path,
                                 const std::string& new_parent);
[[nodiscard]] Result<> delete_item(VaultState& state, const std::string& rel_path);
// Opens the item's folder (for a file, or anything but a folder, its parent folder).
[[nodiscard]] Result<> open_in_finder(const VaultState& state, const std::string& rel_path);

}  // namespace vellox::vault
