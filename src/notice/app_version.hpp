#pragma once
// The lenient version reading used by the notice version window: any text
// gives a (major, minor, patch) triple, unreadable parts counting 0. Pure.

#include <compare>
#include <cstdint>
#include <string_view>

namespace vellox::notice {

struct VersionTriple {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  friend auto operator<=>(const VersionTriple&, const VersionTriple&) = default;
};

// Trims, drops every leading lower-case "v", cuts at the first "-" or "+",
// and reads the first three "."-separated parts as unsigned 64-bit decimal
// numbers; a missing, empty, non-digit or out-of-range part counts 0.
[[nodiscard]] VersionTriple parse_app_version(std::string_view text);

}  // namespace vellox::notice
