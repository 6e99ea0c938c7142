#pragma once
// The replacement of the program's own file by an update. This is
// the platform seam for updates (Linux here). Any thread.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace vellox::notice {

// The platform key under which the update manifest lists this build
// ("linux-x86_64", "linux-aarch64").
[[nodiscard]] std::string_view update_platform_key();

// Replaces the regular file `target` with `contents` in one step: the bytes go
// to a temporary file beside it, which takes the target's permission bits,
// is flushed to disk and renamed over the target. On failure the target is
// untouched and the temporary file is removed.
[[nodiscard]] Result<> replace_program_file(const std::filesystem::path& target,
                                            std::string_view contents);

}  // namespace vellox::notice
