#include "core/open_without_links.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vellox::core {
namespace fs = std::filesystem;

namespace {

// Cleared at the first ENOSYS: the kernel lacks openat2, every later call walks by folder.
std::atomic<bool> kernel_walks{true};

Error system_error(int err) {
  return Error{std::error_code(err, std::system_category()).message()};
}

// The named components of the absolute `path`; none when it is relative, holds
// a ".." component or a NUL.
std::optional<std::vector<std::string>> components_of(const fs::path& path) {
  if (!path.is_absolute() || path.native().find('\0') != std::string::npos) return std::nullopt;
  std::vector<std::string> names;
  for (const auto& part : path.relative_path()) {
    std::string name = part.string();
    if (name.empty() || name == ".") continue;
    if (name == "..") return std::nullopt;
    names.push_back(std::move(name));
  }
  return names;
}

// After an openat without following `name` in `folder` failed: ELOOP when
// `name` is a link (opened as the link itself, O_DIRECTORY refuses it as no folder).
void name_link_failure(int folder, const std::string& name) {
  const int err = errno;
  struct stat st {};
  const bool link =
      ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  errno = link ? ELOOP : err;
}

UniqueFd open_by_kernel(const fs::path& path, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags);
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  return UniqueFd(static_cast<int>(fd));
}

UniqueFd open_by_folder(const std::vector<std::string>& names, int flags, mode_t mode) {
  if (names.empty()) return UniqueFd(::open("/", flags, mode));
  UniqueFd at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!at) return at;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    UniqueFd next(
        ::openat(at.get(), names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      name_link_failure(at.get(), names[i]);
      return next;
    }
    at = std::move(next);
  }
  const std::string& last = names.back();
  UniqueFd opened(::openat(at.get(), last.c_str(), flags | O_NOFOLLOW, mode));
  if (!opened) {
    if (errno == ENOTDIR) name_link_failure(at.get(), last);
    return opened;
  }
  // O_PATH with O_NOFOLLOW opens a link itself: refused like any other link.
  struct stat st {};
  if ((flags & O_PATH) != 0 && ::fstat(opened.get(), &st) == 0 && S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return {};
  }
  return opened;
}

bool is_regular(int fd, int& kind_error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    kind_error = errno;
    return false;
  }
  kind_error = S_ISDIR(st.st_mode) ? EISDIR : 0;
  return S_ISREG(st.st_mode);
}

Error not_regular(int kind_error) {
  return kind_error != 0 ? system_error(kind_error) : Error{std::string(kNotRegularFile)};
}

}  // namespace

UniqueFd open_without_links(const fs::path& path, int flags, mode_t mode, LinkFreeWalk walk) {
  const auto names = components_of(path);
  if (!names) {
    errno = EINVAL;
    return {};
  }
  flags |= O_CLOEXEC;
  if (walk == LinkFreeWalk::Kernel) return open_by_kernel(path, flags, mode);
  return open_by_folder(*names, flags, mode);
}

UniqueFd open_without_links(const fs::path& path, int flags, mode_t mode) {
  if (kernel_walks.load(std::memory_order_relaxed)) {
    UniqueFd fd = open_without_links(path, flags, mode, LinkFreeWalk::Kernel);
    if (fd || errno != ENOSYS) return fd;
    kernel_walks.store(false, std::memory_order_relaxed);
  }
  return open_without_links(path, flags, mode, LinkFreeWalk::ByFolder);
}

Result<UniqueFd> open_regular_file(const fs::path& path, int flags, mode_t mode) {
  int kind_error = 0;
  // Looked at first as a path only, which neither waits nor wakes a device.
  if (UniqueFd probe = open_without_links(path, O_PATH); probe) {
    if (!is_regular(probe.get(), kind_error)) return not_regular(kind_error);
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    return system_error(errno);
  }
  // Whatever took its place meanwhile is still neither waited on nor kept.
  UniqueFd fd = open_without_links(path, flags | O_NONBLOCK | O_NOCTTY, mode);
  if (!fd) return errno == ENXIO ? Error{std::string(kNotRegularFile)} : system_error(errno);
  if (!is_regular(fd.get(), kind_error)) return not_regular(kind_error);
  if ((flags & O_NONBLOCK) == 0) {
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
      return system_error(errno);
    }
  }
  return fd;
}

}  // namespace vellox::core
