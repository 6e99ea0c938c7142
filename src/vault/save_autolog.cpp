// save_autolog: names a recording and moves it from "Auto Log" into "Inbox"
// while its port goes on recording.
//
// No logged line is lost: the files are copied first, without any lock, and
// the number of log bytes copied is kept. Then, under the recording's lock
// (which every append to log.jsonl holds; the open-ports map is held only to
// find it), the log bytes appended since the copy are carried over and the
// recording is pointed at the new folder, in one step. Lines logged before the
// switch are thus in the new log, in order, ahead of the lines logged after it.
// Only what was carried over is removed from the old folder. The recording is
// found wherever its port's key has it: the open session, a reset under way or
// a lost USB port waiting to come back, which all go on into the new folder.
//
// Only the recording's own regular files are copied, each opened following no
// link: a link among them refuses the save before anything is made, so that
// what it leads to is never copied into the vault.
//
// A save names the folder the page last knew. When the recording has left it
// (another window saved it first), the save is refused with a text naming the
// current place, before anything is made, and again at the switch, should the
// recording have moved meanwhile: no folder is made beside the recording.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/open_without_links.hpp"
#include "core/unique_fd.hpp"
#include "serial/open_session.hpp"
#include "serial/port_session.hpp"
#include "serial/recording_lock.hpp"
#include "serial/session_recording.hpp"
#include "vault/autolog.hpp"
#include "vault/live_recordings.hpp"
#include "vault/make_folders.hpp"
#include "vault/metadata_name.hpp"
#include "vault/recording_places.hpp"
#include "vault/sanitize_name.hpp"
#include "vault/session_folders.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"
#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

Error errno_error() { return fs_error(std::error_code(errno, std::system_category())); }

// Copies the bytes of `from` starting at `offset` to the end of `to` (created
// when missing, appended to otherwise). Answers the offset reached in `from`.
// Both are opened following no link, and must be regular files.
Result<uint64_t> copy_from(const fs::path& from, uint64_t offset, const fs::path& to, bool append) {
  auto in = core::open_regular_file(from, O_RDONLY);
  if (!in) return in.error();
  auto out = core::open_regular_file(to, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
  if (!out) return out.error();
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    ssize_t n = ::pread(in->get(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error();
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out->get(), buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno_error();
      }
      done += w;
    }
    offset += static_cast<uint64_t>(n);
  }
  return offset;
}

// True when `path` is a regular file itself (a link is not one).
bool is_own_file(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// A link among the recording's files is refused before anything is made: what
// it leads to is never copied into the vault, nor is it the recording's own.
Result<> refuse_links_among(const fs::path& old_folder, const std::string& old_rel_path) {
  std::error_code ec;
  fs::directory_iterator it(old_folder, ec);
  if (ec) return {};  // the copy answers for a folder that cannot be listed
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    std::error_code kind_ec;
    if (fs::is_symlink(it->symlink_status(kind_ec))) {
      return Error{fmt::format("Path is a symbolic link: {}", shown_file(old_rel_path, name))};
    }
  }
  return {};
}

struct CarriedFiles {
  std::vector<fs::path> names;  // file names taken over (or left behind as scraps)
  bool log_copied = false;
  uint64_t log_bytes = 0;  // bytes of log.jsonl copied so far
};

// Copies every regular file of `old_folder` into `new_folder`; anything else
// (a folder, a FIFO, a device) stays where it is.
Result<CarriedFiles> copy_files(const fs::path& old_folder, const fs::path& new_folder) {
  CarriedFiles carried;
  std::error_code ec;
  fs::directory_iterator it(old_folder, ec);
  if (ec) return fs_error(ec);
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path name = it->path().filename();
    const fs::path source = old_folder / name;
    if (is_temporary_name(name.string())) {
      carried.names.push_back(
          name);  // the scrap of an interrupted write: not a part of the session
      continue;
    }
    if (!is_own_file(source)) continue;
    auto copied = copy_from(source, 0, new_folder / name, false);
    if (!copied) return copied.error();
    if (name == kLogFile) {
      carried.log_copied = true;
      carried.log_bytes = *copied;
    }
    carried.names.push_back(name);
  }
  return carried;
}

// Carries over what was appended to the old log since it was copied.
Result<> carry_log_tail(const fs::path& old_folder, const fs::path& new_folder,
                        CarriedFiles& carried) {
  const fs::path old_log = old_folder / kLogFile;
  if (!is_own_file(old_log)) return {};
  auto reached = copy_from(old_log, carried.log_bytes, new_folder / kLogFile, true);
  if (!reached) return reached.error();
  if (!carried.log_copied) carried.names.push_back(kLogFile);
  carried.log_copied = true;
  carried.log_bytes = *reached;
  return {};
}

// Removes what was carried over, then the old folder when nothing else is left in it.
Result<> remove_carried(const fs::path& old_folder, const CarriedFiles& carried) {
  std::error_code ec;
  for (const auto& name : carried.names) {
    fs::remove(old_folder / name, ec);
    if (ec) return fs_error(ec);
  }
  if (fs::is_empty(old_folder, ec) && !ec) {
    fs::remove(old_folder, ec);
    if (ec) return fs_error(ec);
  }
  return {};
}

// Points the recording of `port_name` at `new_folder`, wherever its key has it
// (its open session, a reset under way, a lost USB port waiting to come back),
// carrying over the log bytes appended since the copy in one step with the
// appends. A recording that left `old_place` meanwhile (another window moved
// it) is left alone: its folder is answered and nothing switched. With no
// recording under the key (closed), nothing is switched.
Result<std::optional<fs::path>> switch_recording(
    serial::SerialState& app_state, const std::string& port_name, const fs::path& old_folder,
    const fs::path& old_place, const fs::path& new_folder, CarriedFiles& carried) {
  Result<std::optional<fs::path>> outcome = std::optional<fs::path>();
  // Held here by an ordering test, the files copied and the recording not yet switched.
  app_state.step_holds->reach(serial::Step::SaveSwitches);
  [[maybe_unused]] const bool found =
      serial::with_recording(app_state, port_name, serial::Carrier::Any, [&](auto& slot) {
        if (slot.folder && comparable_folder(*slot.folder) != old_place) {
          outcome = slot.folder;
          return;
        }
        // No line can be appended meanwhile: the tail and the switch are one step.
        if (auto tail = carry_log_tail(old_folder, new_folder, carried); !tail) {
          outcome = tail.error();
          return;
        }
        // Whatever it recorded into before, or nothing (stopped), it records into the new one.
        serial::move_log_folder_locked(slot, new_folder);
      });
  return outcome;
}

// The recording's folder and "Inbox", links resolved: both must stay inside
// the vault, as files are copied out of the one and removed from it, and
// written into the other. The session records into the resolved folder.
struct SavePaths {
  fs::path root;  // resolved
  fs::path old_folder;
  fs::path inbox;
};

Result<SavePaths> save_paths(const fs::path& root, const std::string& old_rel_path) {
  auto bounds = VaultBounds::of(root);
  if (!bounds) return bounds.error();
  auto old_folder = bounds->folder_at(old_rel_path);
  if (!old_folder) return old_folder.error();
  auto inbox = bounds->folder_at(kInboxFolder);
  if (!inbox) return inbox.error();
  return SavePaths{bounds->real_root(), std::move(*old_folder), std::move(*inbox)};
}

}  // namespace

Result<std::string> save_autolog(serial::SerialState& app_state, VaultState& state,
                                 const std::string& port_name, const std::string& old_rel_path,
                                 const std::string& new_name) {
  if (auto entry = check_autolog_entry(old_rel_path, "Can only save from Auto Log"); !entry) {
    return entry.error();
  }
  const std::string clean = sanitize_name(new_name);
  if (!join_vault_name(fs::path(), clean)) return Error{std::string(kInvalidPath)};
  auto root = state.require_root();
  if (!root) return root.error();
  auto paths = save_paths(*root, old_rel_path);
  if (!paths) return paths.error();
  const fs::path& old_folder = paths->old_folder;

  if (auto there =
          check_recording_still_at(app_state, state, *root, port_name, old_folder, old_rel_path);
      !there) {
    return there.error();
  }
  const fs::path old_place = comparable_folder(old_folder);
  if (auto links = refuse_links_among(old_folder, old_rel_path); !links) return links.error();

  if (auto made = make_folders(paths->inbox); !made) return made.error();
  auto new_name_taken = create_free_folder(paths->inbox, clean);
  if (!new_name_taken) return new_name_taken.error();
  const fs::path new_folder = paths->inbox / *new_name_taken;

  auto carried = copy_files(old_folder, new_folder);
  if (!carried) return carried.error();
  update_metadata_name(new_folder, new_name);

  auto switched =
      switch_recording(app_state, port_name, old_folder, old_place, new_folder, *carried);
  if (!switched) return switched.error();
  if (*switched) {
    // The recording moved while the files were copied: the copy is nobody's.
    std::error_code ec;
    fs::remove_all(new_folder, ec);
    return recording_moved(**switched, *root);
  }
  state.note_recording_moved(old_place, comparable_folder(new_folder));

  if (exists_at(old_folder)) {
    if (auto removed = remove_carried(old_folder, *carried); !removed) return removed.error();
  }
  return relative_form(new_folder, paths->root);
}

}  // namespace vellox::vault
