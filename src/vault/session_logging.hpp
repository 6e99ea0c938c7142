#pragma once
// Recording an open port's session into a folder of the vault.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "serial/serial_state.hpp"

namespace vellox::vault {

// The absolute folder a session records into for `rel_folder_path`: "Vault
// not initialized" (no root), then "Invalid path".
[[nodiscard]] Result<std::filesystem::path> recording_folder(
    const std::optional<std::filesystem::path>& vault_root, std::string_view rel_folder_path);

// Records the session of `port_name` into `vault_root` joined with
// `rel_folder_path` (the vault path rule applies). Checks, in order: "Vault
// not initialized" (no root), "Invalid path", a folder whose links lead out
// of the vault or into its own folder (see VaultBounds), "Port {} is not open".
[[nodiscard]] Result<> start_logging(const serial::SerialState& state,
                                     const std::optional<std::filesystem::path>& vault_root,
                                     const std::string& port_name,
                                     std::string_view rel_folder_path);

}  // namespace vellox::vault
