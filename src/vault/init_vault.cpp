/*
 * Makes a folder into the open vault: creates its folders, opens the index, subscribes to changes
 * and hands all of it to the state. install() comes last, so a failure at an earlier step leaves
 * the vault installed before in place, though folders already created remain.
 */
#include "vault/init_vault.hpp"

#include <fmt/format.h>

#include <system_error>

#include "core/open_without_links.hpp"
#include "vault/index_db.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"
#include "vault/vault_watch_handler.hpp"
#include "vault/watcher_hub.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

Result<> init_vault(VaultState& state, core::EventSink& events, const std::string& vault_path) {
  // File-system calls take C strings: a NUL would cut the root short.
  if (vault_path.find('\0') != std::string::npos) {
    return fs_error(std::make_error_code(std::errc::invalid_argument));
  }
  const fs::path root(vault_path);
  std::error_code ec;
  fs::create_directories(root / kOwnFolder, ec);
  if (ec) return fs_error(ec);
  fs::create_directories(root / kAutoLogFolder, ec);
  if (ec) return fs_error(ec);

  // The engine would wait on a FIFO or a device in the index's place.
  const fs::path index = root / kOwnFolder / kIndexFile;
  // Follows links, so a link to a FIFO is caught as well. A missing file passes because opening
  // creates it; a directory passes and gets the engine's own error.
  const auto kind = fs::status(index, ec).type();
  if (kind != fs::file_type::not_found && kind != fs::file_type::regular &&
      kind != fs::file_type::directory) {
    return Error{fmt::format("{}: {}/{}", core::kNotRegularFile, kOwnFolder, kIndexFile)};
  }
  auto db = IndexDb::open(index);
  if (!db) return db.error();

  // The handler holds `events` by reference, so the sink must outlive the subscription.
  auto watcher = state.watch_hub().subscribe(
      root, [&events](const WatchReport& report) { vault_watch_handler(report, events); });
  if (!watcher) return watcher.error();

  state.install(root, std::move(*db), std::move(*watcher));
  return {};
}

}  // namespace vellox::vault
