/*
 * Resolves a folder path under the vault to the real folder a port's session is logged into, then
 * passes that folder to the serial layer. Path errors therefore surface before the port is
 * touched.
 */
#include "vault/session_logging.hpp"

#include "serial/port_commands.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"

namespace vellox::vault {

Result<std::filesystem::path> recording_folder(
    const std::optional<std::filesystem::path>& vault_root, std::string_view rel_folder_path) {
  if (!vault_root) return Error{"Vault not initialized"};
  auto bounds = VaultBounds::of(*vault_root);
  if (!bounds) return bounds.error();
  auto folder = bounds->folder_at(rel_folder_path);
  // A folder or log that does not exist yet passes, because check_plain_file accepts ENOENT;
  // nothing is created here.
  if (!folder) return folder.error();
  // The lines are appended to the log itself, never to what a link leads to.
  if (auto log = check_plain_file(*folder / kLogFile, shown_file(rel_folder_path, kLogFile));
      !log) {
    return log.error();
  }
  return folder;
}

Result<> start_logging(const serial::SerialState& state,
                       const std::optional<std::filesystem::path>& vault_root,
                       const std::string& port_name, std::string_view rel_folder_path) {
  auto folder = recording_folder(vault_root, rel_folder_path);
  if (!folder) return folder.error();
  // The serial layer gets the resolved path, not the caller's text.
  return serial::start_logging(state, port_name, std::move(*folder));
}

}  // namespace vellox::vault
