#include "vault/notes_comments.hpp"

#include <algorithm>
#include <system_error>

#include "vault/index_db.hpp"
#include "vault/live_recordings.hpp"
#include "vault/recording_places.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

// Where the notes and comments a page names by `rel` are: `folder` (`rel`
// resolved), or the folder its recording went to (`moved`).
struct FilesPlace {
  fs::path folder;
  std::string rel;
  bool moved = false;
};

// The place to write in (see place_of_session_files). A folder that is not
// there (renamed, moved or deleted since the page named it) is refused: a
// write never makes one.
Result<FilesPlace> write_place(const VaultState& state, const std::string& rel) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto folder = bounds->folder_at(rel);
  if (!folder) return folder.error();
  auto place = place_of_session_files(state, *bounds, *folder, rel);
  if (!place) return place.error();
  if (*place != *folder) {
    return FilesPlace{*place, relative_form(*place, comparable_folder(bounds->real_root())), true};
  }
  std::error_code ec;
  if (fs::symlink_status(*folder, ec).type() == fs::file_type::not_found) {
    return no_recording_at(rel);
  }
  return FilesPlace{*folder, rel, false};
}

// The folder to read from, vault-relative: where a moved recording went;
// otherwise `rel` as named, which may not exist (nothing is read then).
Result<std::string> read_place(const VaultState& state, const VaultBounds& bounds,
                               const std::string& rel) {
  auto folder = bounds.folder_at(rel);
  if (!folder) return folder.error();
  auto place = place_of_session_files(state, bounds, *folder, rel);
  if (!place || *place == *folder) return rel;
  return relative_form(*place, comparable_folder(bounds.real_root()));
}

// The file `name` of that folder, for reading: a link is followed only inside the vault.
Result<fs::path> session_file(const VaultState& state, const std::string& rel,
                              std::string_view name) {
  auto bounds = VaultBounds::of(state);
  if (!bounds) return bounds.error();
  auto place = read_place(state, *bounds, rel);
  if (!place) return place.error();
  return bounds->file_at(*place, name);
}

// Writes `file` whole into the folder `folder`, which must be there.
Result<> write_into(const fs::path& folder, const char* file, const std::string& content) {
  return write_file_atomically(folder / file, content);
}

// The notes of the folder `rel` names; "" when it has no notes.md.
Result<std::string> read_notes_of(const VaultState& state, const std::string& rel) {
  auto file = session_file(state, rel, kNotesFile);
  if (!file) return file.error();
  if (!exists_at(*file)) return std::string();
  return read_text_file(*file);
}

Result<std::vector<records::Comment>> read_comments_of(const VaultState& state,
                                                       const std::string& rel) {
  auto found = session_file(state, rel, kCommentsFile);
  if (!found) return found.error();
  const auto& file = *found;
  if (!exists_at(file)) return std::vector<records::Comment>{};
  auto text = read_text_file(file);
  if (!text) return text.error();
  return records::comment_list_from_json(*text);
}

Result<std::string> store_notes(VaultState& state, const FilesPlace& place,
                                const std::string& content) {
  if (auto written = write_into(place.folder, kNotesFile, content); !written) {
    return written.error();
  }
  state.with_index([&](IndexDb& db) { db.mark_has_notes(place.rel); });
  return place.rel;
}

bool names_id(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Each comment the page saw and now changes or removes must still be as it saw
// it; one it removes may be gone already.
Result<> check_seen(const std::vector<records::Comment>& now,
                    const std::vector<records::Comment>& seen,
                    const std::vector<std::string>& remove) {
  for (const auto& was : seen) {
    auto stored = std::find_if(now.begin(), now.end(),
                               [&](const records::Comment& c) { return c.id == was.id; });
    if (stored == now.end()) {
      if (names_id(remove, was.id)) continue;
      return Error{std::string(kCommentDeletedElsewhere)};
    }
    if (*stored != was) return Error{std::string(kCommentChangedElsewhere)};
  }
  return {};
}

Result<> store_comments(VaultState& state, const FilesPlace& place,
                        const std::vector<records::Comment>& comments) {
  auto written =
      write_into(place.folder, kCommentsFile, records::comment_list_to_json_pretty(comments));
  if (!written) return written;
  state.with_index(
      [&](IndexDb& db) { db.set_comment_count(static_cast<int64_t>(comments.size()), place.rel); });
  return {};
}

}  // namespace

Result<std::string> read_notes(const VaultState& state, const std::string& rel_folder_path) {
  return read_notes_of(state, rel_folder_path);
}

Result<std::string> write_notes(VaultState& state, const std::string& rel_folder_path,
                                const std::string& content) {
  // Notes typed for a folder the recording left are the recording's notes: they follow it.
  auto place = write_place(state, rel_folder_path);
  if (!place) return place.error();
  return store_notes(state, *place, content);
}

Result<std::string> edit_notes(VaultState& state, const std::string& rel_folder_path,
                               const std::string& read_text, const std::string& content) {
  auto place = write_place(state, rel_folder_path);
  if (!place) return place.error();
  auto now = read_notes_of(state, place->rel);
  if (!now) return now.error();
  if (*now != read_text) return Error{std::string(kNotesChangedElsewhere)};
  return store_notes(state, *place, content);
}

Result<std::vector<records::Comment>> read_comments(const VaultState& state,
                                                    const std::string& rel_folder_path) {
  return read_comments_of(state, rel_folder_path);
}

Result<std::string> write_comments(VaultState& state, const std::string& rel_folder_path,
                                   const std::vector<records::Comment>& comments) {
  auto place = write_place(state, rel_folder_path);
  if (!place) return place.error();
  if (place->moved) return recording_moved(place->rel);
  if (auto stored = store_comments(state, *place, comments); !stored) return stored.error();
  return place->rel;
}

Result<CommentsAt> edit_comments(VaultState& state, const std::string& rel_folder_path,
                                 const std::vector<records::Comment>& put,
                                 const std::vector<std::string>& remove,
                                 const std::vector<records::Comment>& seen) {
  auto place = write_place(state, rel_folder_path);
  if (!place) return place.error();
  auto comments = read_comments_of(state, place->rel);
  if (!comments) return comments.error();
  if (auto unchanged = check_seen(*comments, seen, remove); !unchanged) return unchanged.error();
  std::erase_if(*comments,
                [&](const records::Comment& comment) { return names_id(remove, comment.id); });
  for (const auto& comment : put) {
    auto same = std::find_if(comments->begin(), comments->end(),
                             [&](const records::Comment& c) { return c.id == comment.id; });
    if (same != comments->end()) {
      *same = comment;
    } else {
      comments->push_back(comment);
    }
  }
  if (auto stored = store_comments(state, *place, *comments); !stored) return stored.error();
  return CommentsAt{place->rel, std::move(*comments)};
}

std::string folder_changed_payload(std::string_view rel_folder_path) {
  std::string out;
  records::JsonWriter(out).begin_object().key("relFolderPath").string(rel_folder_path).end_object();
  return out;
}

}  // namespace vellox::vault
