#include "vault/vault_items.hpp"

#include <fmt/format.h>

#include <system_error>

#include "shell/spawn.hpp"
#include "vault/index_db.hpp"
#include "vault/metadata_name.hpp"
#include "vault/rename_no_replace.hpp"
#include "vault/sanitize_name.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"
#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

Error invalid_path() { return Error{std::string(kInvalidPath)}; }

Error missing(const std::string& rel_path) {
  return Error{fmt::format("Path does not exist: {}", rel_path)};
}

// The root joined with `rel_path` for a command that changes an item: the
// path must keep the rule and must not name the root itself.
Result<fs::path> item_path(const fs::path& root, const std::string& rel_path) {
  if (names_vault_root(rel_path)) return invalid_path();
  return join_vault_path(root, rel_path);
}

// The root, or the root joined with `rel_folder` when it is not empty.
Result<fs::path> folder_path(const fs::path& root, const std::string& rel_folder) {
  if (rel_folder.empty()) return root;
  return join_vault_path(root, rel_folder);
}

bool same_entry(const fs::path& a, const fs::path& b) {
  return trim_trailing_dots(a).lexically_normal() == trim_trailing_dots(b).lexically_normal();
}

}  // namespace

Result<> create_folder(const VaultState& state, const std::string& parent_path,
                       const std::string& name) {
  auto root = state.require_root();
  if (!root) return root.error();
  auto parent = folder_path(*root, parent_path);
  if (!parent) return parent.error();
  auto target = join_vault_name(*parent, sanitize_name(name));
  if (!target) return target.error();
  std::error_code ec;
  fs::create_directories(*target, ec);
  if (ec) return fs_error(ec);
  return {};
}

Result<> rename_item(VaultState& state, const std::string& rel_path, const std::string& new_name) {
  auto root = state.require_root();
  if (!root) return root.error();
  auto old_path = item_path(*root, rel_path);
  if (!old_path) return old_path.error();
  const fs::path item = trim_trailing_dots(*old_path);
  auto new_path = join_vault_name(item.parent_path(), sanitize_name(new_name));
  if (!new_path) return new_path.error();
  if (!exists_at(*old_path)) return missing(rel_path);

  if (!same_entry(item, *new_path)) {
    if (auto renamed = rename_no_replace(item, *new_path); !renamed) return renamed.error();
  }
  if (exists_at(*new_path / kMetadataFile)) update_metadata_name(*new_path, new_name);

  const std::string new_rel = relative_form(*new_path, *root);
  state.with_index([&](IndexDb& db) { db.rename_session(new_rel, new_name, rel_path); });
  return {};
}

Result<> move_item(VaultState& state, const std::string& rel_path, const std::string& new_parent) {
  auto root = state.require_root();
  if (!root) return root.error();
  auto source = item_path(*root, rel_path);
  if (!source) return source.error();
  auto target_folder = folder_path(*root, new_parent);
  if (!target_folder) return target_folder.error();
  if (!exists_at(*source)) return missing(rel_path);

  const fs::path item = trim_trailing_dots(*source);
  const fs::path final_name = item.filename();
  if (final_name.empty() || final_name == "..") return invalid_path();

  std::error_code ec;
  fs::create_directories(*target_folder, ec);
  if (ec) return fs_error(ec);
  const fs::path target = *target_folder / final_name;
  if (!same_entry(item, target)) {
    if (auto moved = rename_no_replace(item, target); !moved) return moved.error();
  }

  const std::string new_rel = relative_form(target, *root);
  state.with_index([&](IndexDb& db) { db.move_session(new_rel, rel_path); });
  return {};
}

Result<> delete_item(VaultState& state, const std::string& rel_path) {
  auto root = state.require_root();
  if (!root) return root.error();
  auto target = item_path(*root, rel_path);
  if (!target) return target.error();
  if (!exists_at(*target)) return missing(rel_path);

  const fs::path item = trim_trailing_dots(*target);
  std::error_code ec;
  if (fs::is_directory(item, ec)) {
    // A link to a folder is removed as a link; what it points to stays.
    fs::remove_all(item, ec);
  } else {
    fs::remove(item, ec);
  }
  if (ec) return fs_error(ec);

  state.with_index([&](IndexDb& db) { db.delete_session(rel_path); });
  return {};
}

Result<> open_in_finder(const VaultState& state, const std::string& rel_path) {
  auto root = state.require_root();
  if (!root) return root.error();
  auto target = join_vault_path(*root, rel_path);
  if (!target) return target.error();
  // Only folders are handed over: the file manager must never be asked to open a vault file.
  std::error_code ec;
  fs::path folder = *target;
  if (!fs::is_directory(folder, ec)) folder = trim_trailing_dots(folder).parent_path();
  std::string argument = folder.string();
  // A path that starts with "-" would read as an option of the handler.
  if (!argument.empty() && argument.front() == '-') argument = "./" + argument;
  return shell::open_with_system_handler(argument);
}

}  // namespace vellox::vault
