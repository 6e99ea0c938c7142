#pragma once
// The vault path rule: which relative paths and names may be joined onto the
// vault root. Shared by every vault command and by the serial subsystem's
// start_logging; there is exactly one copy of this rule, here. Pure functions,
// thread-safe.
//
// A relative path keeps the rule when it is not absolute, carries no root or
// drive ("/x", "\x", "C:x"), has no ".." component (either "/" or "\" splits
// components; "." components are allowed) and holds no NUL character anywhere
// (C calls would cut the path at the NUL, so "x/..\0y" would name the root).
// A failure is always Error{"Invalid path"}.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace vellox::vault {

inline constexpr std::string_view kInvalidPath = "Invalid path";

// True when `rel` keeps the rule above. The empty path keeps it (it names the root).
[[nodiscard]] bool keeps_vault_path_rule(std::string_view rel);

// True when `rel` names the root itself: empty, or only "." components.
[[nodiscard]] bool names_vault_root(std::string_view rel);

// `root` joined with `rel` as given, or "Invalid path" when `rel` breaks the rule.
[[nodiscard]] Result<std::filesystem::path> join_vault_path(const std::filesystem::path& root,
                                                            std::string_view rel);

// `folder` joined with the single name `name`, or "Invalid path" when the name
// is "." or "..", contains a NUL, or is not a plain relative name.
[[nodiscard]] Result<std::filesystem::path> join_vault_name(const std::filesystem::path& folder,
                                                            std::string_view name);

}  // namespace vellox::vault
