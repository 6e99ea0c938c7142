#include "vault/session_logging.hpp"

#include "serial/port_commands.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace {

// The log folder, links resolved, must lie inside the vault and out of its own
// folder. The session keeps the folder path as joined.
Result<> check_log_folder(const std::filesystem::path& root, std::string_view rel_folder_path) {
  auto bounds = VaultBounds::of(root);
  if (!bounds) return bounds.error();
  if (auto folder = bounds->folder_at(rel_folder_path); !folder) return folder.error();
  return {};
}

}  // namespace

Result<std::filesystem::path> recording_folder(
    const std::optional<std::filesystem::path>& vault_root, std::string_view rel_folder_path) {
  if (!vault_root) return Error{"Vault not initialized"};
  return join_vault_path(*vault_root, rel_folder_path);
}

Result<> start_logging(const serial::SerialState& state,
                       const std::optional<std::filesystem::path>& vault_root,
                       const std::string& port_name, std::string_view rel_folder_path) {
  auto folder = recording_folder(vault_root, rel_folder_path);
  if (!folder) return folder.error();
  if (auto inside = check_log_folder(*vault_root, rel_folder_path); !inside) return inside;
  return serial::start_logging(state, port_name, std::move(*folder));
}

}  // namespace vellox::vault
