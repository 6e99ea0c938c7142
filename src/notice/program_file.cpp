#include "notice/program_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "core/unique_fd.hpp"

namespace vellox::notice {
namespace {

Error failure(const std::filesystem::path& target, std::string_view step) {
  return Error{fmt::format("cannot install the update at {}: {} ({})", target.string(), step,
                           std::strerror(errno))};
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// ".<name>.update-" and the six characters that mkostemp() puts in place of XXXXXX.
std::string staged_prefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".update-";
}
constexpr std::size_t kUniqueChars = 6;

// The regular file `path`, locked, when no download holds it; empty when one
// does, or when it cannot be opened or is something else (a link, a folder).
UniqueFd lock_if_stale(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return {};
  }
  return fd;
}

}  // namespace

void remove_stale_staged_programs(const std::filesystem::path& target) {
  const std::string prefix = staged_prefix(target);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kUniqueChars || !name.starts_with(prefix)) continue;
    // Unlinked while the lock is ours.
    if (const UniqueFd stale = lock_if_stale(it->path())) ::unlink(it->path().c_str());
  }
}

std::string_view update_platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#else
  return "linux-unknown";
#endif
}

Result<StagedProgram> StagedProgram::create(const std::filesystem::path& target) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return failure(target, "cannot read the program file");
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return failure(target, "the program is not a regular file");
  }
  remove_stale_staged_programs(target);
  std::string pattern =
      (target.parent_path() / (staged_prefix(target) + std::string(kUniqueChars, 'X'))).string();
  // Read back for the signature check, so opened for reading as well as writing.
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) return failure(target, "cannot create a file beside it");
  // Held until the file is renamed into place or removed: tells a later start
  // that this download is alive. The file is ours alone, so the lock is free.
  ::flock(fd.get(), LOCK_EX | LOCK_NB);
  return StagedProgram(target, std::move(pattern), std::move(fd), info.st_mode & 07777);
}

StagedProgram::StagedProgram(std::filesystem::path target, std::string temp_path, UniqueFd fd,
                             unsigned mode)
    : target_(std::move(target)),
      temp_path_(std::move(temp_path)),
      fd_(std::move(fd)),
      mode_(mode) {}

StagedProgram::StagedProgram(StagedProgram&& other) noexcept
    : target_(std::move(other.target_)),
      temp_path_(std::exchange(other.temp_path_, {})),
      fd_(std::move(other.fd_)),
      mode_(other.mode_),
      size_(other.size_) {}

StagedProgram::~StagedProgram() {
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

Result<> StagedProgram::append(std::string_view bytes) {
  if (!write_all(fd_.get(), bytes)) return failure(target_, "cannot write the new program");
  size_ += bytes.size();
  return {};
}

Result<> StagedProgram::install() {
  if (::fchmod(fd_.get(), mode_) != 0) {
    return failure(target_, "cannot set the new program's permissions");
  }
  if (::fsync(fd_.get()) != 0) return failure(target_, "cannot flush the new program to disk");
  if (!fd_.close()) return failure(target_, "cannot close the new program");
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) {
    return failure(target_, "cannot move the new program into place");
  }
  temp_path_.clear();

  // Make the rename itself durable; the update is in place even if this fails.
  UniqueFd dir(::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

}  // namespace vellox::notice
