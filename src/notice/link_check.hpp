#pragma once
// The one allow-list for links that leave the program: notice links and every
// address the user interface asks to open must lead to our own sites. Pure.

#include <optional>
#include <string>
#include <string_view>

namespace vellox::notice {

// Our link domain: this host and every host below it are allowed.
inline constexpr std::string_view kAllowedLinkDomain = "pelmu.com";
// The code-hosting site that keeps the program's repository, and the path
// prefix (account and repository between slashes) that a link there must carry.
inline constexpr std::string_view kCodeHostingHost = "github.com";
inline constexpr std::string_view kAllowedRepositoryPrefix = "/pelmuhq/vellox-app/";
static_assert(kAllowedRepositoryPrefix.size() == 20);

// The trimmed link when it is an "https://" address on an allowed host (no
// user part, no control character, no backslash), or nothing. Never fails.
[[nodiscard]] std::optional<std::string> allowed_external_url(std::string_view text);

// The rejection text for a refused link, quoting `url` exactly as given.
[[nodiscard]] std::string refused_url_text(std::string_view url);

}  // namespace vellox::notice
