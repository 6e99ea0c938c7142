#pragma once
// What the program makes of a notice from the notice endpoint: the version
// window, the cleaning of its texts and the check of its link. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

#include "records/notice.hpp"

namespace vellox::notice {

inline constexpr std::size_t kTitleChars = 120;
inline constexpr std::size_t kBodyChars = 600;
inline constexpr std::size_t kLabelChars = 40;

// True when `app_version` lies within the notice's inclusive window
// [`min_version`, `max_version`]; an absent bound does not limit.
[[nodiscard]] bool notice_version_matches(const records::WireNotice& notice,
                                          std::string_view app_version);

// Absent stays absent; a present label is trimmed and cut to 40 characters
// (it may come back empty).
[[nodiscard]] std::optional<std::string> clean_notice_label(
    const std::optional<std::string>& label);

// The notice to show for `wire` at `app_version`, or nothing when its id or
// title is blank or the version lies outside its window. A link that is not
// allowed is dropped together with its label; texts are trimmed and cut.
[[nodiscard]] std::optional<records::Notice> clean_notice(const records::WireNotice& wire,
                                                          std::string_view app_version);

}  // namespace vellox::notice
