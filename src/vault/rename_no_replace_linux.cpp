#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE

#include <cerrno>
#include <system_error>

#include "vault/rename_no_replace.hpp"
#include "vault/vault_files.hpp"

namespace vellox::vault {

Result<> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without the flag: check, then rename. (EINVAL is also the
    // answer for a folder moved into itself, which the plain rename repeats.)
    std::error_code ec;
    if (std::filesystem::symlink_status(to, ec).type() != std::filesystem::file_type::not_found) {
      return fs_error(std::make_error_code(std::errc::file_exists));
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    err = errno;
  }
  return fs_error(std::error_code(err, std::system_category()));
}

}  // namespace vellox::vault
