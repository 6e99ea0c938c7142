/*
 * Answers where a recording is from two sources: the folder the serial state holds under a
 * session's key, and the vault's record of where left folders went. The presence of the metadata
 * file decides whether a folder counts as a recording. Notes and comments are led on to the new
 * place, while a save from a left folder is refused with that place named. Folders are put through
 * comparable_folder before they are compared, so two spellings of one folder match.
 */
#include "vault/recording_places.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <system_error>

#include "serial/session_events.hpp"
#include "serial/session_list.hpp"
#include "vault/live_recordings.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

bool holds_metadata(const fs::path& folder) { return exists_at(folder / kMetadataFile); }

// True when `folder` lies inside `outer` (and is not `outer` itself); both in one spelling.
bool lies_inside(const fs::path& folder, const fs::path& outer) {
  // Compares whole path components, not characters: /v/Auto Log/x lies inside /v/Auto Log because
  // the outer path runs out first, while /v/Auto Log 2 differs at its last component and does not.
  const auto [in_outer, in_folder] =
      std::mismatch(outer.begin(), outer.end(), folder.begin(), folder.end());
  return in_outer == outer.end() && in_folder != folder.end();
}

}  // namespace

std::optional<std::string> relative_recording_folder(const std::optional<fs::path>& folder,
                                                     const std::optional<fs::path>& vault_root) {
  if (!folder || !vault_root) return std::nullopt;
  // A recording's folder is kept resolved: under the root as given, or under its resolved form.
  for (const fs::path& root : {*vault_root, comparable_folder(*vault_root)}) {
    const auto rel = folder->lexically_relative(root);
    // An empty result means no relative path exists, and a leading ".." means the folder is
    // outside this root; either way the other spelling of the root is tried.
    if (!rel.empty() && *rel.begin() != "..") return relative_form(*folder, root);
  }
  return std::nullopt;
}

void announce_recording(core::EventSink& events, const serial::SerialState& sessions,
                        const VaultState& vault, const std::string& session_key) {
  // Held while the place is read and sent: two announcements never overtake each other.
  static std::mutex one_at_a_time;
  // The mutex is not recursive, so emit must not come back into this function on the same thread.
  std::lock_guard lock(one_at_a_time);
  const auto rel =
      relative_recording_folder(serial::recording_folder_of(sessions, session_key), vault.root());
  events.emit(serial::kRecordingChanged, serial::recording_changed_payload(session_key, rel));
}

Error recording_moved(std::string_view place_rel) {
  return Error{fmt::format("This recording has moved to {}", place_rel)};
}

Error recording_moved(const fs::path& place, const fs::path& root) {
  return recording_moved(relative_form(comparable_folder(place), comparable_folder(root)));
}

Error no_recording_at(std::string_view rel) {
  return Error{fmt::format("No recording at {}", rel)};
}

Result<fs::path> place_of_session_files(const VaultState& vault, const VaultBounds& bounds,
                                        const fs::path& folder, std::string_view rel) {
  // Asked before the record of moves, so a folder that was left but holds a recording again stands
  // for itself.
  if (holds_metadata(folder)) return folder;
  const fs::path spelled = comparable_folder(folder);
  if (auto went = vault.where_recording_went(spelled)) {
    // The recorded destination may have lost its recording since, so it is checked before it is
    // handed out.
    if (holds_metadata(*went)) return *went;
    return no_recording_at(rel);
  }
  // The Auto Log folder itself is not inside itself and passes through as an ordinary folder.
  if (lies_inside(spelled, comparable_folder(bounds.real_root() / kAutoLogFolder))) {
    return no_recording_at(rel);
  }
  return folder;
}

Result<> check_recording_still_at(const serial::SerialState& sessions, const VaultState& vault,
                                  const fs::path& root, const std::string& port_name,
                                  const fs::path& old_folder, std::string_view old_rel) {
  // A port that is recording decides alone: metadata still lying in the old folder does not count
  // once the port records elsewhere.
  if (auto now = serial::recording_folder_of(sessions, port_name)) {
    if (comparable_folder(*now) == comparable_folder(old_folder)) return {};
    return recording_moved(*now, root);
  }
  if (holds_metadata(old_folder)) return {};
  if (auto went = vault.where_recording_went(comparable_folder(old_folder))) {
    return recording_moved(*went, root);
  }
  std::error_code ec;
  // The listing is opened only for its error: a missing folder gives the system's text, a readable
  // one falls through to the refusal below.
  if (fs::directory_iterator listing(old_folder, ec); ec) return fs_error(ec);
  return no_recording_at(old_rel);
}

}  // namespace vellox::vault
