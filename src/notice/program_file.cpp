#include "notice/program_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/unique_fd.hpp"

namespace vellox::notice {
namespace {

// Removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() {
    if (!kept_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  void keep() { kept_ = true; }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool kept_ = false;
};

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

}  // namespace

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

Result<> replace_program_file(const std::filesystem::path& target, std::string_view contents) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return failure(target, "cannot read the program file");
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return failure(target, "the program is not a regular file");
  }

  std::string pattern =
      (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) return failure(target, "cannot create a file beside it");
  TempFile temp(pattern);

  if (!write_all(fd.get(), contents)) return failure(target, "cannot write the new program");
  if (::fchmod(fd.get(), info.st_mode & 07777) != 0) {
    return failure(target, "cannot set the new program's permissions");
  }
  if (::fsync(fd.get()) != 0) return failure(target, "cannot flush the new program to disk");
  if (!fd.close()) return failure(target, "cannot close the new program");
  if (::rename(temp.path().c_str(), target.c_str()) != 0) {
    return failure(target, "cannot move the new program into place");
  }
  temp.keep();

  // Make the rename itself durable; the update is in place even if this fails.
  UniqueFd dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

}  // namespace vellox::notice
