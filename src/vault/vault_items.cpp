#include "vault/vault_items.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "records/json_writer.hpp"
#include "shell/spawn.hpp"
#include "vault/index_db.hpp"
#include "vault/make_folders.hpp"
#include "vault/metadata_name.hpp"
#include "vault/rename_no_replace.hpp"
#include "vault/sanitize_name.hpp"
#include "vault/vault_bounds.hpp"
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

// True when an entry is at `entry`, a link (even one that leads nowhere) included.
bool entry_exists(const fs::path& entry) {
  std::error_code ec;
  return fs::symlink_status(entry, ec).type() != fs::file_type::not_found && !ec;
}

// True when `entry` is a folder itself, not a link to one.
bool is_own_folder(const fs::path& entry) {
  std::error_code ec;
  return fs::symlink_status(entry, ec).type() == fs::file_type::directory;
}

// The resolved `folder` joined with the single name `name`, kept inside the vault.
Result<fs::path> named_entry(const VaultBounds& bounds, const fs::path& folder,
                             const std::string& name) {
  auto joined = join_vault_name(folder, name);
  if (!joined) return joined.error();
  const std::string shown = relative_form(*joined, bounds.real_root());
  if (auto admitted = bounds.admit(*joined, shown); !admitted) return admitted.error();
  return joined;
}

// A folder never moves into itself or into a folder inside it. Checked before
// anything is created, with the text the file system gives for such a rename.
Result<> check_not_into_itself(const fs::path& item, const fs::path& target_folder) {
  if (!is_own_folder(item)) return {};
  const auto [end, _] =
      std::mismatch(item.begin(), item.end(), target_folder.begin(), target_folder.end());
  if (end != item.end()) return {};
  return fs_error(std::make_error_code(std::errc::invalid_argument));
}

}  // namespace

Result<> create_folder(const VaultState& state, const std::string& parent_path,
                       const std::string& name) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto parent = bounds->folder_at(parent_path);
  if (!parent) return parent.error();
  auto named = named_entry(*bounds, *parent, sanitize_name(name));
  if (!named) return named.error();
  // The cleaned name may itself be a link: the folder is where it leads.
  auto target = bounds->folder(*named, relative_form(*named, bounds->real_root()));
  if (!target) return target.error();
  if (auto made = make_folders(*target); !made) return made.error();
  return {};
}

Result<ItemMoved> rename_item(VaultState& state, const std::string& rel_path,
                              const std::string& new_name) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto item = bounds->entry_at(rel_path);
  if (!item) return item.error();
  auto new_path = named_entry(*bounds, item->parent_path(), sanitize_name(new_name));
  if (!new_path) return new_path.error();
  if (!entry_exists(*item)) return missing(rel_path);

  if (*item != *new_path) {
    if (auto renamed = rename_no_replace(*item, *new_path); !renamed) return renamed.error();
  }
  // A renamed link keeps what it leads to untouched.
  if (is_own_folder(*new_path) && exists_at(*new_path / kMetadataFile)) {
    update_metadata_name(*new_path, new_name);
  }

  const std::string new_rel = relative_form(*new_path, bounds->real_root());
  state.with_index([&](IndexDb& db) { db.rename_session(new_rel, new_name, rel_path); });
  return ItemMoved{relative_form(*item, bounds->real_root()), new_rel};
}

Result<ItemMoved> move_item(VaultState& state, const std::string& rel_path,
                            const std::string& new_parent) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto item = bounds->entry_at(rel_path);
  if (!item) return item.error();
  auto target_folder = bounds->folder_at(new_parent);
  if (!target_folder) return target_folder.error();
  if (!entry_exists(*item)) return missing(rel_path);

  const fs::path final_name = item->filename();
  if (final_name.empty() || final_name == "..") return invalid_path();
  auto target = named_entry(*bounds, *target_folder, final_name.string());
  if (!target) return target.error();
  if (auto into_itself = check_not_into_itself(*item, *target_folder); !into_itself) {
    return into_itself.error();
  }

  auto made = make_folders(*target_folder);
  if (!made) return made.error();
  if (*item != *target) {
    if (auto moved = rename_no_replace(*item, *target); !moved) {
      made->undo();
      return moved.error();
    }
  }

  const std::string new_rel = relative_form(*target, bounds->real_root());
  state.with_index([&](IndexDb& db) { db.move_session(new_rel, rel_path); });
  return ItemMoved{relative_form(*item, bounds->real_root()), new_rel};
}

Result<> delete_item(VaultState& state, const std::string& rel_path) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto item = bounds->entry_at(rel_path);
  if (!item) return item.error();
  if (!entry_exists(*item)) return missing(rel_path);

  std::error_code ec;
  if (is_own_folder(*item)) {
    // remove_all removes the links inside as links; what they lead to stays.
    fs::remove_all(*item, ec);
  } else {
    // A file, or a link (to a folder too): only the entry itself goes.
    fs::remove(*item, ec);
  }
  if (ec) return fs_error(ec);

  state.with_index([&](IndexDb& db) { db.delete_session(rel_path); });
  return {};
}

Result<> open_in_finder(const VaultState& state, const std::string& rel_path) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto target = bounds->folder_at(rel_path);
  if (!target) return target.error();
  // Only folders are handed over: the file manager must never be asked to open a vault file.
  std::error_code ec;
  fs::path folder = *target;
  if (!fs::is_directory(folder, ec)) folder = folder.parent_path();
  std::string argument = folder.string();
  // A path that starts with "-" would read as an option of the handler.
  if (!argument.empty() && argument.front() == '-') argument = "./" + argument;
  return shell::open_with_system_handler(argument);
}

std::string item_moved_payload(std::string_view from, std::string_view to) {
  std::string out;
  records::JsonWriter(out)
      .begin_object()
      .key("from")
      .string(from)
      .key("to")
      .string(to)
      .end_object();
  return out;
}

}  // namespace vellox::vault
