/*
 * Creates a folder path one component at a time, each step working relative to the handle of the
 * folder opened before it. make_folders records what it created in a MadeFolders, which can take
 * it back through the same handles.
 */
#include "vault/make_folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ranges>
#include <system_error>
#include <utility>

#include "vault/vault_files.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

Error errno_error(int err) { return fs_error(std::error_code(err, std::system_category())); }

// Opens the folder `name` in `parent` only when it is a folder and not a link.
Result<UniqueFd> open_folder_no_follow(int parent, const std::string& name) {
  UniqueFd fd(::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd) return fd;
  const int err = errno;
  // O_PATH with O_NOFOLLOW names the link itself, which O_DIRECTORY then refuses as "not a folder".
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    return errno_error(ELOOP);
  }
  return errno_error(err);
}

}  // namespace

void MadeFolders::undo() {
  // Reverse order matters: with "a" and "a/b" created, "a" can only be removed once "b" is gone.
  for (auto& made : std::views::reverse(made_)) {
    ::unlinkat(made.parent.get(), made.name.c_str(), AT_REMOVEDIR);
  }
  made_.clear();
}

Result<MadeFolders> make_folders(const fs::path& folder) {
  // A NUL byte would cut the name short at c_str() and create a different folder.
  if (!folder.is_absolute() || folder.native().find('\0') != std::string::npos) {
    return errno_error(EINVAL);
  }
  MadeFolders result;
  UniqueFd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current) return errno_error(errno);
  for (const auto& part : folder.relative_path()) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    if (name == "..") return errno_error(EINVAL);
    const bool created = ::mkdirat(current.get(), name.c_str(), 0777) == 0;
    if (!created && errno != EEXIST) {
      // Saved first, since the calls in undo may overwrite errno.
      const int err = errno;
      result.undo();
      return errno_error(err);
    }
    // The record takes over the parent's handle, so the next line must fetch it from there and no
    // longer from `current`.
    if (created) result.made_.push_back({std::move(current), name});
    const int parent = created ? result.made_.back().parent.get() : current.get();
    auto next = open_folder_no_follow(parent, name);
    if (!next) {
      result.undo();
      return next.error();
    }
    current = std::move(*next);
  }
  return result;
}

}  // namespace vellox::vault
