#pragma once
// Semantic versions (major.minor.patch[-pre][+build]) as the updater compares
// them: pre-releases sort before their release, build metadata is ignored.
// A leading "v" is accepted. Pure.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellox::notice {

struct SemanticVersion {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release
};

// The version written in `text`, or nothing when it is not a semantic version.
[[nodiscard]] std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// Precedence order of semantic versioning.
[[nodiscard]] std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace vellox::notice
