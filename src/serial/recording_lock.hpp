#pragma once
// The mark a running program puts on each folder it records into, so that
// another program on the same vault can tell a live recording from one left
// behind: a shared advisory lock (flock) on the folder itself, held while the
// folder is recorded into. The kernel lets go of it when the holder closes it
// or dies, a crash and a kill included, so a folder is never marked for longer
// than its recorder runs. The lock follows the folder's inode, not its name.
//
// Every holder takes the lock shared, so two sessions (or two programs) may
// record into one folder; a test takes it exclusive for an instant and finds
// it held when any holder is there, this program's own included.
// Thread-safe: a RecordingLock is never changed after it is made.

#include <filesystem>
#include <memory>
#include <optional>

#include "core/unique_fd.hpp"
#include "serial/port_session.hpp"

namespace vellox::serial {

class RecordingLock {
 public:
  // Holds the lock of `folder` (links followed), or null when the folder
  // cannot be opened (it is missing) or the lock cannot be had: the recording
  // goes on unmarked then, as the lock only guards it.
  [[nodiscard]] static std::shared_ptr<const RecordingLock> hold(
      const std::filesystem::path& folder);

  // Takes over `fd`, an open folder whose lock it holds.
  explicit RecordingLock(UniqueFd fd) : fd_(std::move(fd)) {}
  RecordingLock(const RecordingLock&) = delete;
  RecordingLock& operator=(const RecordingLock&) = delete;
  ~RecordingLock() = default;  // closing the descriptor lets go of the lock

 private:
  UniqueFd fd_;
};

// True while some program (this one included) holds the recording lock of
// `folder`. A link in the last place is not followed: it is not the folder.
[[nodiscard]] bool recording_lock_held(const std::filesystem::path& folder);

// Points `slot` at `folder` (none: not recording; a folder is also its last
// one), holds the new folder's lock in place of the old one's and opens its
// log (creating it) for the reader's first line; the session's line numbers
// count in that folder's log from now on (chunk_stream.hpp). The caller holds
// `slot.mutex`.
void set_log_folder_locked(LogFolderSlot& slot, std::optional<std::filesystem::path> folder);

// As set_log_folder_locked, for a recording whose log moved to `folder` whole
// (an Auto Log save): its line numbers go on.
void move_log_folder_locked(LogFolderSlot& slot, std::filesystem::path folder);

}  // namespace vellox::serial
