#include "serial/session_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "records/log_line.hpp"

namespace vellox::serial {
namespace {

UniqueFd open_for_append(const std::filesystem::path& path) {
  return UniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
}

// One write for the whole line, so that a concurrent opener never sees half of it.
void write_line(int fd, std::string& line, const records::LogLine& entry) {
  line.clear();
  records::append_log_line(line, entry);
  line.push_back('\n');
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
}

}  // namespace

void ReceivedLog::append(std::string_view line) {
  std::lock_guard lock(slot_->mutex);
  if (!slot_->folder) {
    fd_.reset();
    open_folder_.reset();
    return;
  }
  if (!use_file(*slot_->folder)) return;
  [[maybe_unused]] const ssize_t n = ::write(fd_.get(), line.data(), line.size());
}

bool ReceivedLog::use_file(const std::filesystem::path& folder) {
  if (fd_ && open_folder_ == folder) return true;
  UniqueFd opened = open_for_append(folder / kLogFileName);
  fd_ = std::move(opened);
  if (!fd_) {
    open_folder_.reset();
    return false;
  }
  open_folder_ = folder;
  return true;
}

void append_sent_line_locked(const LogFolderSlot& slot, std::string_view data, std::string_view hex,
                             uint64_t ts) {
  if (!slot.folder) return;
  UniqueFd fd = open_for_append(*slot.folder / kLogFileName);
  if (!fd) return;
  std::string line;
  write_line(fd.get(), line, {data, records::LogDirection::Sent, hex, ts});
}

}  // namespace vellox::serial
