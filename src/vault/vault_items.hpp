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
#include <string_view>

#include "core/result.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

[[nodiscard]] Result<> create_folder(const VaultState& state, const std::string& parent_path,
                                     const std::string& name);
// Where a renamed or moved item was and is now: vault-relative, "/"-separated,
// the links above it resolved (as the vault tree names it).
struct ItemMoved {
  std::string from;
  std::string to;
};

[[nodiscard]] Result<ItemMoved> rename_item(VaultState& state, const std::string& rel_path,
                                            const std::string& new_name);
[[nodiscard]] Result<ItemMoved> move_item(VaultState& state, const std::string& rel_path,
                                          const std::string& new_parent);
[[nodiscard]] Result<> delete_item(VaultState& state, const std::string& rel_path);
// Opens the item's folder (for a file, or anything but a folder, its parent folder).
[[nodiscard]] Result<> open_in_finder(const VaultState& state, const std::string& rel_path);

// Told to every window when an item (or a recording saved to the vault) now
// lives at another path, so a window showing it follows it there.
inline constexpr std::string_view kVaultItemMoved = "vault-item-moved";
// {"from":old_rel,"to":new_rel}
[[nodiscard]] std::string item_moved_payload(std::string_view from, std::string_view to);

}  // namespace vellox::vault
