#pragma once
// Renames `from` to `to` only when nothing exists at `to` yet: an existing
// file or folder (even an empty one) makes it fail with "File exists" instead
// of being replaced. Linux: renameat2 with RENAME_NOREPLACE. Thread-safe.

#include <filesystem>

#include "core/result.hpp"

namespace vellox::vault {

[[nodiscard]] Result<> rename_no_replace(const std::filesystem::path& from,
                                         const std::filesystem::path& to);

}  // namespace vellox::vault
