#include "serial/recording_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "serial/chunk_stream.hpp"
#include "serial/session_log.hpp"

namespace vellox::serial {
namespace {

// A test holds the lock exclusive for an instant: a holder that comes then
// waits a little rather than go unmarked, and a test that meets another
// test's instant looks again before it calls the folder live.
constexpr int kLockAttempts = 20;
constexpr std::chrono::milliseconds kLockRetryPause{1};
constexpr int kTestAttempts = 3;

UniqueFd open_folder(const std::filesystem::path& folder, int extra_flags) {
  return UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags));
}

// flock with `operation` (non-blocking), tried `attempts` times; false when
// every attempt met another holder or failed.
bool lock_with_retries(int fd, int operation, int attempts) {
  for (int attempt = 1;; ++attempt) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (attempt == attempts) return false;
    std::this_thread::sleep_for(kLockRetryPause);
  }
}

}  // namespace

std::shared_ptr<const RecordingLock> RecordingLock::hold(const std::filesystem::path& folder) {
  UniqueFd fd = open_folder(folder, 0);
  if (!fd || !lock_with_retries(fd.get(), LOCK_SH, kLockAttempts)) return nullptr;
  return std::make_shared<const RecordingLock>(std::move(fd));
}

bool recording_lock_held(const std::filesystem::path& folder) {
  UniqueFd fd = open_folder(folder, O_NOFOLLOW);
  if (!fd) return false;
  for (int attempt = 1; attempt <= kTestAttempts; ++attempt) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      ::flock(fd.get(), LOCK_UN);
      return false;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    std::this_thread::sleep_for(kLockRetryPause);
  }
  return true;
}

namespace {

void point_slot_at(LogFolderSlot& slot, std::optional<std::filesystem::path> folder) {
  if (folder != slot.folder || !slot.lock) {
    slot.lock = folder ? RecordingLock::hold(*folder) : nullptr;
  }
  if (folder) slot.last_folder = folder;
  if (folder != slot.folder) {
    // A log that cannot be opened now is opened, or its failure told, by the reader's first line.
    auto opened = folder ? open_log_file(*folder) : Result<UniqueFd>(UniqueFd());
    slot.opened_log = opened ? std::move(*opened) : UniqueFd();
  }
  slot.folder = std::move(folder);
}

}  // namespace

void set_log_folder_locked(LogFolderSlot& slot, std::optional<std::filesystem::path> folder) {
  slot.stream->follow_place(folder, ChunkStream::Place::Set);
  point_slot_at(slot, std::move(folder));
}

void move_log_folder_locked(LogFolderSlot& slot, std::filesystem::path folder) {
  slot.stream->follow_place(folder, ChunkStream::Place::Moved);
  point_slot_at(slot, std::move(folder));
}

}  // namespace vellox::serial
