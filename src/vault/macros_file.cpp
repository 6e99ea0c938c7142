/*
 * Lists and edits the macros kept in one JSON file of the vault. Each changing command finds the
 * path, reads the stored list, builds the new list in memory and passes both to write_macros. What
 * was read must come along, because its unreadable flag decides whether the old file is moved
 * aside first. Reading and writing are separate steps, so changes have to run one after another.
 */
#include "vault/macros_file.hpp"

#include <fmt/format.h>

#include <chrono>
#include <system_error>

#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

// Moves the unreadable file out of the way under a name of its own.
Result<> keep_aside(const fs::path& file) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const fs::path folder = file.parent_path();
  fs::path aside = folder / fmt::format("macros.unreadable-{}.json", ms);
  // A rename would replace a file already under that name, so a free one is sought: after
  // "macros.unreadable-5.json" comes "macros.unreadable-5-2.json", then "-5-3". A link counts as
  // taken even when its target is missing.
  for (int n = 2; exists_at(aside) || fs::is_symlink(aside); ++n) {
    aside = folder / fmt::format("macros.unreadable-{}-{}.json", ms, n);
  }
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) return fs_error(ec);
  return {};
}

}  // namespace

Result<fs::path> macros_path(const VaultState& state) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  return bounds->real_root() / kOwnFolder / kMacrosFile;
}

StoredMacros read_macros(const fs::path& file) {
  StoredMacros stored;
  std::error_code ec;
  // The status is that of the entry itself, so a dangling link is not taken for a missing file. A
  // missing file is not marked unreadable, as there is nothing to keep aside.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return stored;
  auto text = read_text_file(file);
  if (!text) {
    stored.unreadable = true;
    return stored;
  }
  auto macros = records::macro_list_from_json(*text);
  if (!macros) {
    stored.unreadable = true;
    return stored;
  }
  stored.macros = std::move(*macros);
  return stored;
}

Result<> write_macros(const fs::path& file, const StoredMacros& before,
                      const std::vector<records::Macro>& macros) {
  if (before.unreadable) {
    // If the old file cannot be moved aside, nothing is written and it stays in place.
    if (auto kept = keep_aside(file); !kept) return kept;
  }
  return write_file_atomically(file, records::macro_list_to_json_pretty(macros));
}

Result<std::vector<records::Macro>> list_macros(const VaultState& state) {
  auto file = macros_path(state);
  if (!file) return file.error();
  return read_macros(*file).macros;
}

Result<> save_macro(const VaultState& state, const records::Macro& entry) {
  auto file = macros_path(state);
  if (!file) return file.error();
  const auto stored = read_macros(*file);
  auto macros = stored.macros;
  bool replaced = false;
  for (auto& macro : macros) {
    if (macro.id == entry.id) {
      macro = entry;
      replaced = true;
      break;
    }
  }
  if (!replaced) macros.push_back(entry);
  return write_macros(*file, stored, macros);
}

Result<> delete_macro(const VaultState& state, const std::string& id) {
  auto file = macros_path(state);
  if (!file) return file.error();
  const auto stored = read_macros(*file);
  std::vector<records::Macro> kept;
  for (const auto& macro : stored.macros) {
    if (macro.id != id) kept.push_back(macro);
  }
  return write_macros(*file, stored, kept);
}

Result<> reorder_macros(const VaultState& state, const std::vector<std::string>& ids) {
  auto file = macros_path(state);
  if (!file) return file.error();
  const auto stored = read_macros(*file);
  std::vector<records::Macro> ordered;
  // With a, b and c stored, the ids c, x, a give c, a: an id that matches no macro adds nothing.
  for (const auto& id : ids) {
    for (const auto& macro : stored.macros) {
      if (macro.id == id) {
        ordered.push_back(macro);
        break;
      }
    }
  }
  return write_macros(*file, stored, ordered);
}

}  // namespace vellox::vault
