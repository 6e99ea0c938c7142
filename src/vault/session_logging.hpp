#pragma once
// Recording an open port's session into a folder of the vault.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "serial/serial_state.hpp"

namespace vellox::vault {

// The folder a session records into for `rel_folder_path`, links resolved
// (VaultBounds), as every command that starts or moves a recording takes it.
// Checks, in order: "Vault not initialized" (no root), "Invalid path", a
// folder whose links lead out of the vault or into its own folder, and a
// log.jsonl that is a link ("Path is a symbolic link: {rel}/log.jsonl"), a
// folder ("Is a directory") or a FIFO, a device or a socket ("Not a regular
// file: {rel}/log.jsonl").
[[nodiscard]] Result<std::filesystem::path> recording_folder(
    const std::optional<std::filesystem::path>& vault_root, std::string_view rel_folder_path);

// Records the session of `port_name` into the recording_folder() of
// `rel_folder_path`. Checks those first, then "Port {} is not open".
[[nodiscard]] Result<> start_logging(const serial::SerialState& state,
                                     const std::optional<std::filesystem::path>& vault_root,
                                     const std::string& port_name,
                                     std::string_view rel_folder_path);

}  // namespace vellox::vault
