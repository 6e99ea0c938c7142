#include "serial/session_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/open_without_links.hpp"
#include "records/log_line.hpp"
#include "serial/system_error_text.hpp"

namespace vellox::serial {
namespace {

// Read and write, so that the file's last byte can be looked at. The log
// itself only: a link in its place or on its way is refused, and so is a FIFO
// or a device, without waiting on it.
Result<UniqueFd> open_for_append(const std::filesystem::path& path) {
  return core::open_regular_file(path, O_RDWR | O_APPEND | O_CREAT, 0644);
}

Error errno_error(int err) { return Error{system_error_text(err)}; }

// False when the file holds a line without its line feed (a write cut off by
// an earlier crash); the next line then starts on a fresh one.
bool ends_at_line_end(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size == 0) return true;
  char last = '\n';
  return ::pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n';
}

// False once the file's last link is gone (its folder or the file itself was deleted).
bool still_linked(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Appends `bytes` whole or not at all: a write cut short (a full disk) is cut
// back to the size before it. A file whose last link is gone (its folder was
// deleted) counts as missing rather than taking lines nobody will see.
Result<> append_whole(int fd, std::string_view bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno_error(errno);
  if (st.st_nlink == 0) return errno_error(ENOENT);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int err = n < 0 ? errno : EIO;
    if (done > 0) {
      // Keeps the whole lines that made it and cuts the torn one. Should this
      // fail too, the next opener starts its line on a fresh one.
      const std::size_t last_end = bytes.substr(0, done).rfind('\n');
      const off_t kept = last_end == std::string_view::npos ? 0 : static_cast<off_t>(last_end + 1);
      [[maybe_unused]] const int cut = ::ftruncate(fd, st.st_size + kept);
    }
    return errno_error(err);
  }
  return {};
}

// What a write's outcome tells the user: its failure when it starts a run of
// failures, that writing works again when it ends one, nothing otherwise.
LogNews news_of(LogFolderSlot& slot, Result<> written) {
  if (written) {
    if (!std::exchange(slot.failing, false)) return {};
    return {LogNews::Kind::Resumed, {}};
  }
  if (slot.failing) return {};
  slot.failing = true;
  return {LogNews::Kind::Failed, std::move(written.error().text)};
}

}  // namespace

LogNews ReceivedLog::append(std::string_view line, bool more_waiting) {
  std::lock_guard lock(slot_->mutex);
  return append_locked(line, more_waiting);
}

LogNews ReceivedLog::append_locked(std::string_view line, bool more_waiting) {
  if (!slot_->folder) {
    let_go_locked();
    return {};
  }
  std::string& held = slot_->held_lines;
  if (held.capacity() == 0) held.reserve(kHeldLinesLimit + line.size());
  held.append(line);
  if (more_waiting && held.size() < kHeldLinesLimit) return {};
  return write_held_locked();
}

LogNews ReceivedLog::flush() {
  std::lock_guard lock(slot_->mutex);
  if (!slot_->folder) {
    let_go_locked();
    return {};
  }
  if (slot_->held_lines.empty()) return {};
  return write_held_locked();
}

void ReceivedLog::let_go_locked() {
  fd_.reset();
  open_folder_.reset();
  slot_->held_lines.clear();
}

LogNews ReceivedLog::write_held_locked() {
  std::string& held = slot_->held_lines;
  Result<> written = use_file(*slot_->folder);
  if (written) {
    if (fresh_line_) held.insert(held.begin(), '\n');
    written = append_whole(fd_.get(), held);
    if (written) fresh_line_ = false;
  }
  held.clear();
  if (!written) {
    // Opened anew for the next lines: a folder deleted and made again, or a
    // file cut by the failed write, is then written as it is now.
    fd_.reset();
    open_folder_.reset();
  }
  return news_of(*slot_, std::move(written));
}

Result<> ReceivedLog::use_file(const std::filesystem::path& folder) {
  // The file opened as the recording started or moved, unless it was deleted since.
  UniqueFd prepared = std::move(slot_->opened_log);
  if (prepared && !still_linked(prepared.get())) prepared.reset();
  if (!prepared && fd_ && open_folder_ == folder) return {};
  if (!prepared) {
    auto opened = open_log_file(folder);
    if (!opened) {
      fd_.reset();
      open_folder_.reset();
      return opened.error();
    }
    prepared = std::move(*opened);
  }
  fd_ = std::move(prepared);
  open_folder_ = folder;
  fresh_line_ = !ends_at_line_end(fd_.get());
  return {};
}

Result<UniqueFd> open_log_file(const std::filesystem::path& folder) {
  return open_for_append(folder / kLogFileName);
}

Result<> check_log_writable(const std::filesystem::path& folder) {
  const auto file = folder / kLogFileName;
  if (const UniqueFd there = core::open_without_links(file, O_PATH); there) {
    auto existing = core::open_regular_file(file, O_RDWR | O_APPEND);
    if (!existing) return existing.error();
    return {};
  }
  if (errno != ENOENT) return errno_error(errno);
  const UniqueFd at = core::open_without_links(folder, O_PATH | O_DIRECTORY);
  if (!at) return errno_error(errno);
  const std::string name(kLogFileName);
  UniqueFd created(
      ::openat(at.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!created) return errno == EEXIST ? Result<>() : errno_error(errno);
  // The first logged line creates the file for real.
  ::unlinkat(at.get(), name.c_str(), 0);
  return {};
}

namespace {

// Writes the slot's held lines and then `more` to the folder's log in one
// write; the held lines are let go once written.
Result<> append_after_held_locked(LogFolderSlot& slot, std::string_view more) {
  if (!slot.folder) return {};
  auto fd = open_for_append(*slot.folder / kLogFileName);
  if (!fd) return fd.error();
  std::string lines;
  if (!ends_at_line_end(fd->get())) lines.push_back('\n');
  lines += slot.held_lines;
  lines += more;
  auto written = append_whole(fd->get(), lines);
  if (written) slot.held_lines.clear();
  return written;
}

}  // namespace

LogNews append_sent_line_locked(LogFolderSlot& slot, std::string_view data, std::string_view hex,
                                uint64_t ts, bool& recorded) {
  recorded = false;
  if (!slot.folder) return {};
  std::string line;
  records::append_log_line(line, {data, records::LogDirection::Sent, hex, ts});
  line.push_back('\n');
  Result<> written = append_after_held_locked(slot, line);
  recorded = written.has_value();
  return news_of(slot, std::move(written));
}

void write_held_lines_locked(LogFolderSlot& slot) {
  if (slot.held_lines.empty()) return;
  // The reader tells of a failure here with its next write to the folder.
  [[maybe_unused]] auto written = append_after_held_locked(slot, {});
}

}  // namespace vellox::serial
