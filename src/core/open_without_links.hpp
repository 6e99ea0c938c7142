#pragma once
// Opening files by a path that holds no symbolic link. Every component of the
// path is looked up without following a link, the last one included: a link
// anywhere on the way is refused, never followed, and with O_CREAT a link that
// leads nowhere creates nothing. Callers resolve a path first (the vault
// resolves it and checks where it leads) and open it here, so that a link put
// in its way after that check carries no read or write elsewhere.
//
// The kernel's openat2 (RESOLVE_NO_SYMLINKS) walks the path where the kernel
// has it; elsewhere each folder on the way is opened in turn, without
// following a link, from "/" down. Thread-safe.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/result.hpp"
#include "core/unique_fd.hpp"

namespace vellox::core {

// Who walks the path: the kernel in one call, or this code one folder at a time.
enum class LinkFreeWalk : uint8_t { Kernel, ByFolder };

// Opens the absolute `path` with `flags` (O_CLOEXEC added) and `mode` (used
// with O_CREAT), following no link: a link anywhere fails with ELOOP. Answers
// an invalid descriptor with errno set on failure; EINVAL for a relative path,
// a ".." component or a NUL in it.
[[nodiscard]] UniqueFd open_without_links(const std::filesystem::path& path, int flags,
                                          mode_t mode = 0);
// The same, walked the given way only (the kernel's way fails with ENOSYS
// where the kernel lacks it). Tests use it to check both ways.
[[nodiscard]] UniqueFd open_without_links(const std::filesystem::path& path, int flags, mode_t mode,
                                          LinkFreeWalk walk);

inline constexpr std::string_view kNotRegularFile = "Not a regular file";

// Opens the regular file at `path` as open_without_links does. Whatever else
// is there is refused without waiting on it or opening it: a FIFO, a device
// or a socket with "Not a regular file", a folder with "Is a directory". Any
// other failure: the system's text ("Too many levels of symbolic links" for a
// link in the way). The descriptor answered does not have O_NONBLOCK set.
[[nodiscard]] Result<UniqueFd> open_regular_file(const std::filesystem::path& path, int flags,
                                                 mode_t mode = 0);

}  // namespace vellox::core
