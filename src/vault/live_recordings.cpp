/*
 * Works out which folders are being recorded into and turns that into refusals or thinned lists.
 * live_recording_folders takes a snapshot of this program's sessions and lost ports, while the
 * lock checks also find recordings of other programs. Folders are compared in the single spelling
 * that comparable gives. The refuse functions answer one command about one path, and the without
 * functions filter many paths. No lock is held once they return, so an answer describes only the
 * moment of the call.
 */
#include "vault/live_recordings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>

#include "serial/recording_lock.hpp"
#include "serial/session_list.hpp"
#include "vault/autolog.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"
#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

// One spelling per folder: links, "." and ".." resolved as far as the folder exists.
fs::path comparable(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) resolved = path.lexically_normal();
  // A trailing slash leaves an empty last component, so "/v/log/" would not match "/v/log"
  // component by component; the parent path drops it.
  if (!resolved.empty() && !resolved.has_filename()) resolved = resolved.parent_path();
  return resolved;
}

// Live by this program's sessions or by any program's lock.
bool holds_any_live_recording(const fs::path& item, const std::vector<fs::path>& live) {
  return holds_live_recording(item, live) || holds_locked_recording(item);
}

// The files a recording writes or keeps beside its log.
constexpr std::array<std::string_view, 4> kRecordingFiles = {kLogFile, kCommentsFile, kMetadataFile,
                                                             kNotesFile};

// The live recording whose own file the entry `item` is (a resolved entry: a
// link in its last place is the link itself, and a link is no recording's
// file), or none.
std::optional<fs::path> recording_owning_file(const fs::path& item,
                                              const std::vector<fs::path>& live) {
  const std::string name = item.filename().string();
  if (std::find(kRecordingFiles.begin(), kRecordingFiles.end(), name) == kRecordingFiles.end()) {
    return std::nullopt;
  }
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(item, ec))) return std::nullopt;
  // Only the parent is resolved, because `live` holds resolved folders; the entry itself was
  // checked as a link above.
  const fs::path folder = comparable(item.parent_path());
  if (std::find(live.begin(), live.end(), folder) != live.end() ||
      serial::recording_lock_held(folder)) {
    return folder;
  }
  return std::nullopt;
}

}  // namespace

fs::path comparable_folder(const fs::path& path) { return comparable(path); }

std::vector<fs::path> live_recording_folders(const serial::SerialState& state) {
  // The slots are collected as shared pointers first, so each recording stays alive after the
  // session and port locks are released and its own mutex can be taken alone.
  std::vector<std::shared_ptr<serial::LogFolderSlot>> slots;
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    for (const auto& [key, session] : state.port_sessions->sessions) {
      slots.push_back(session->log_folder);
    }
    for (const auto& [key, recording] : state.port_sessions->resetting) slots.push_back(recording);
  }
  {
    std::lock_guard parked_lock(state.disconnected_ports->mutex);
    for (const auto& lost : state.disconnected_ports->ports) slots.push_back(lost.recording);
  }
  std::vector<fs::path> live;
  for (const auto& slot : slots) {
    std::lock_guard folder_lock(slot->mutex);
    // A slot with no folder yet, or one marked detached, does not count as live.
    if (slot->folder && !slot->detached) live.push_back(*slot->folder);
  }
  // Resolving links asks the file system, so it waits until every lock is released.
  for (auto& folder : live) folder = comparable(folder);
  return live;
}

bool holds_live_recording(const fs::path& item, const std::vector<fs::path>& live) {
  const fs::path outer = comparable(item);
  return std::any_of(live.begin(), live.end(), [&](const fs::path& folder) {
    // The item matches when all its components are used up: "/v/a" holds "/v/a/b" and itself, but
    // not "/v/ab", since whole names are compared. An item inside a recording, such as "/v/a/b/x",
    // does not match "/v/a/b".
    return std::mismatch(outer.begin(), outer.end(), folder.begin(), folder.end()).first ==
           outer.end();
  });
}

bool holds_locked_recording(const fs::path& item) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(item, ec))) return false;
  if (serial::recording_lock_held(item)) return true;
  // The default options follow no link to a folder.
  fs::recursive_directory_iterator it(item, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so that an entry whose kind cannot be read is passed over and does
    // not end the walk, which stops on `ec`.
    std::error_code kind_ec;
    if (it->is_directory(kind_ec) && !it->is_symlink(kind_ec) &&
        serial::recording_lock_held(it->path())) {
      return true;
    }
  }
  return false;
}

Result<> refuse_live_recording(const serial::SerialState& state, const fs::path& item,
                               std::string_view refusal) {
  if (holds_any_live_recording(item, live_recording_folders(state))) {
    return Error{std::string(refusal)};
  }
  return {};
}

Result<> refuse_live_item(const serial::SerialState& state, const VaultState& vault,
                          std::string_view rel_path, const LiveRefusal& refusal) {
  const auto root = vault.root();
  if (!root) return {};
  auto item = join_vault_path(*root, rel_path);
  if (!item) return {};
  // One snapshot serves both checks below: first the item as a folder that is or holds a
  // recording, then as one of a recording's own files.
  const auto live = live_recording_folders(state);
  if (holds_any_live_recording(*item, live)) return Error{std::string(refusal.folder)};
  // A path the bounds refuse is the command's own to answer.
  const auto bounds = VaultBounds::of(*root);
  if (!bounds) return {};
  const auto entry = bounds->entry_at(rel_path);
  if (!entry) return {};
  if (const auto recording = recording_owning_file(*entry, live)) {
    // The recording's folder is already resolved, so the root must be resolved too for the
    // relative form to come out right. The text is chosen at run time, hence fmt::runtime.
    return Error{fmt::format(fmt::runtime(refusal.file),
                             relative_form(*recording, comparable(bounds->real_root())))};
  }
  return {};
}

Result<> refuse_live_save(const serial::SerialState& state, const VaultState& vault,
                          const std::string& port_name, std::string_view rel_path,
                          std::string_view refusal) {
  // A path that is no Auto Log entry is the command's own to answer.
  if (!check_autolog_entry(std::string(rel_path), "")) return {};
  const auto root = vault.root();
  if (!root) return {};
  auto item = join_vault_path(*root, rel_path);
  if (!item) return {};
  const auto own = serial::recording_folder_of(state, port_name);
  // The port's own recording has to pass before the general check, which would find the same
  // folder live and refuse it.
  if (own && comparable(*own) == comparable(*item)) return {};
  return refuse_live_recording(state, *item, refusal);
}

std::vector<std::string> without_live_recordings(const serial::SerialState& state,
                                                 const VaultState& vault,
                                                 std::vector<std::string> rel_paths) {
  const auto root = vault.root();
  if (!root) return rel_paths;
  // Taken once for the whole list; only the lock check goes to the disk again for each path.
  const auto live = live_recording_folders(state);
  std::erase_if(rel_paths, [&](const std::string& rel) {
    auto item = join_vault_path(*root, rel);
    // A path that breaks the vault path rule yields no item and stays in the list.
    return item && holds_any_live_recording(*item, live);
  });
  return rel_paths;
}

std::vector<std::string> without_resumable_recordings(const serial::SerialState& state,
                                                      const VaultState& vault,
                                                      std::vector<std::string> rel_paths) {
  const auto root = vault.root();
  if (!root) return rel_paths;
  std::vector<fs::path> resumable;
  for (const auto& item : serial::session_list(state)) {
    if (item.last_log_folder) resumable.push_back(comparable(*item.last_log_folder));
  }
  std::erase_if(rel_paths, [&](const std::string& rel) {
    auto item = join_vault_path(*root, rel);
    // Only the exact folder is dropped here, unlike in without_live_recordings: with "/v/a/b"
    // resumable, "a/b" goes but "a" stays.
    return item &&
           std::find(resumable.begin(), resumable.end(), comparable(*item)) != resumable.end();
  });
  return rel_paths;
}

}  // namespace vellox::vault
