#include "vault/autolog.hpp"

#include <chrono>
#include <system_error>

#include "vault/metadata_name.hpp"
#include "vault/rename_no_replace.hpp"
#include "vault/sanitize_name.hpp"
#include "vault/session_folders.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"
#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAutoLogPrefix = "Auto Log/";

void erase_all(std::string& text, std::string_view what) {
  for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
}

}  // namespace

std::string port_label(std::string_view port_name) {
  std::string label(port_name);
  erase_all(label, "/dev/");
  erase_all(label, "\\\\.\\");
  for (char& c : label) {
    if (c == '/' || c == '\\') c = '-';
  }
  return label;
}

Result<> check_autolog_entry(const std::string& rel_path, std::string_view refusal) {
  if (rel_path.compare(0, kAutoLogPrefix.size(), kAutoLogPrefix) != 0) {
    return Error{std::string(refusal)};
  }
  if (names_vault_root(std::string_view(rel_path).substr(kAutoLogPrefix.size()))) {
    return Error{std::string(refusal)};
  }
  if (!keeps_vault_path_rule(rel_path)) return Error{std::string(kInvalidPath)};
  return {};
}

Result<std::string> create_autolog_folder(const VaultState& state, const std::string& port_name,
                                          std::optional<std::string> device_id,
                                          uint32_t baud_rate) {
  auto root = state.require_root();
  if (!root) return root.error();
  // File-system calls would cut the name at a NUL.
  if (port_name.find('\0') != std::string::npos) return Error{std::string(kInvalidPath)};
  const fs::path auto_log = *root / kAutoLogFolder;
  std::error_code ec;
  fs::create_directories(auto_log, ec);
  if (ec) return fs_error(ec);

  const auto now = std::chrono::system_clock::now();
  const int64_t started_at =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::string base = port_label(port_name) + "_" + session_time_text(now);
  auto name = create_free_folder(auto_log, base);
  if (!name) return name.error();
  const fs::path folder = auto_log / *name;

  auto meta = new_session_metadata(new_session_id("al_"), *name, port_name, std::move(device_id),
                                   baud_rate, started_at);
  if (auto written = write_new_session_files(folder, meta); !written) return written.error();
  return relative_form(folder, *root);
}

Result<> discard_autolog(const VaultState& state, const std::string& rel_path) {
  if (auto entry = check_autolog_entry(rel_path, "Can only discard Auto Log entries"); !entry) {
    return entry;
  }
  auto root = state.require_root();
  if (!root) return root.error();
  const fs::path target = trim_trailing_dots(*root / rel_path);
  if (!exists_at(target)) return {};
  std::error_code ec;
  if (!fs::is_directory(target, ec))
    return fs_error(std::make_error_code(std::errc::not_a_directory));
  fs::remove_all(target, ec);
  if (ec) return fs_error(ec);
  return {};
}

Result<std::vector<std::string>> scan_autolog_orphans(const VaultState& state) {
  auto root = state.require_root();
  if (!root) return root.error();
  const fs::path auto_log = *root / kAutoLogFolder;
  std::vector<std::string> found;
  if (!exists_at(auto_log)) return found;
  std::error_code ec;
  fs::directory_iterator it(auto_log, ec);
  if (ec) return fs_error(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path folder = auto_log / it->path().filename();
    std::error_code kind_ec;
    if (fs::is_directory(folder, kind_ec) && exists_at(folder / kMetadataFile)) {
      found.push_back(relative_form(folder, *root));
    }
  }
  return found;
}

Result<std::string> recover_autolog_orphan(const VaultState& state, const std::string& rel_path,
                                           const std::string& new_name) {
  if (auto entry = check_autolog_entry(rel_path, "Can only recover Auto Log entries"); !entry) {
    return entry.error();
  }
  const std::string clean = sanitize_name(new_name);
  if (!join_vault_name(fs::path(), clean)) return Error{std::string(kInvalidPath)};
  auto root = state.require_root();
  if (!root) return root.error();
  const fs::path source = trim_trailing_dots(*root / rel_path);
  if (!exists_at(source)) return Error{"Source not found"};

  const fs::path inbox = *root / kInboxFolder;
  std::error_code ec;
  fs::create_directories(inbox, ec);
  if (ec) return fs_error(ec);
  auto target = join_vault_name(inbox, first_free_name(inbox, clean));
  if (!target) return target.error();
  if (auto moved = rename_no_replace(source, *target); !moved) return moved.error();
  update_metadata_name(*target, new_name);
  return relative_form(*target, *root);
}

}  // namespace vellox::vault
