#include "vault/notes_comments.hpp"

#include <system_error>

#include "vault/index_db.hpp"
#include "vault/make_folders.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

// The session folder `rel_folder_path`, its links resolved, kept inside the
// vault and out of the vault's own folder.
Result<fs::path> session_folder(const VaultState& state, const std::string& rel_folder_path) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  return bounds->folder_at(rel_folder_path);
}

// The file `name` of that folder, for reading: a link is followed only inside the vault.
Result<fs::path> session_file(const VaultState& state, const std::string& rel_folder_path,
                              const char* name) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  return bounds->file_at(rel_folder_path, name);
}

// Creates `folder` with its parents, following no link, then writes `file` in it whole.
Result<> write_into(const fs::path& folder, const char* file, const std::string& content) {
  if (auto made = make_folders(folder); !made) return made.error();
  return write_file_atomically(folder / file, content);
}

}  // namespace

Result<std::string> read_notes(const VaultState& state, const std::string& rel_folder_path) {
  auto file = session_file(state, rel_folder_path, kNotesFile);
  if (!file) return file.error();
  if (!exists_at(*file)) return std::string();
  return read_text_file(*file);
}

Result<> write_notes(VaultState& state, const std::string& rel_folder_path,
                     const std::string& content) {
  auto folder = session_folder(state, rel_folder_path);
  if (!folder) return folder.error();
  if (auto written = write_into(*folder, kNotesFile, content); !written) return written;
  state.with_index([&](IndexDb& db) { db.mark_has_notes(rel_folder_path); });
  return {};
}

Result<std::vector<records::Comment>> read_comments(const VaultState& state,
                                                    const std::string& rel_folder_path) {
  auto file = session_file(state, rel_folder_path, kCommentsFile);
  if (!file) return file.error();
  if (!exists_at(*file)) return std::vector<records::Comment>{};
  auto text = read_text_file(*file);
  if (!text) return text.error();
  return records::comment_list_from_json(*text);
}

Result<> write_comments(VaultState& state, const std::string& rel_folder_path,
                        const std::vector<records::Comment>& comments) {
  auto folder = session_folder(state, rel_folder_path);
  if (!folder) return folder.error();
  auto written = write_into(*folder, kCommentsFile, records::comment_list_to_json_pretty(comments));
  if (!written) return written;
  state.with_index([&](IndexDb& db) {
    db.set_comment_count(static_cast<int64_t>(comments.size()), rel_folder_path);
  });
  return {};
}

}  // namespace vellox::vault
