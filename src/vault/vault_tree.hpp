#pragma once
// The vault tree: every folder of the vault, and every session folder (one
// that holds an entry named metadata.json) as a leaf with a few fields of its
// metadata. Built fresh from disk on every call; file-system problems give
// fewer nodes, never a failure. A link to a folder is shown as a folder
// without children: the walk never goes through it, so what lies beyond a link
// is never offered as part of the vault.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "records/vault_node.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// The sorted nodes directly under `folder`, each with its subtree; `root` only serves for the ids.
[[nodiscard]] std::vector<records::VaultNode> build_vault_tree(const std::filesystem::path& folder,
                                                               const std::filesystem::path& root);

// Folders before sessions; then names by their UTF-8 bytes, a prefix first.
[[nodiscard]] bool vault_node_order(const records::VaultNode& a, const records::VaultNode& b);

// The tree of the open vault, walked with the root slot locked. "Vault not initialized" when none.
[[nodiscard]] Result<std::vector<records::VaultNode>> get_vault_tree(const VaultState& state);

}  // namespace vellox::vault
