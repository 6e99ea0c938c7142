/*
 * Decides whether a link may leave the program, by plain text tests rather than a full URL parser.
 * The trimmed link is screened for characters and scheme, then cut into authority and path, and
 * the lower-cased host is compared with the hosts the header names. Lower-casing touches only that
 * copy, so an accepted link comes back in its own letter case.
 */
#include "notice/link_check.hpp"

#include <fmt/format.h>

#include "notice/unicode_text.hpp"

namespace vellox::notice {
namespace {

constexpr std::string_view kScheme = "https://";

bool has_forbidden_char(std::string_view text) {
  bool found = false;
  for_each_code_point(text, [&](char32_t cp, std::size_t, std::size_t) {
    // `found` is overwritten for each code point, so the walk has to stop at the first hit, which
    // the false return asks for.
    found = cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F) || cp == U'\\';
    return !found;
  });
  return found;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_link_domain_host(std::string_view host) {
  if (host == kAllowedLinkDomain) return true;
  // The dot keeps look-alike names out: "a.pelmu.com" has 11 characters against 9, and index 1 is
  // '.', while "notpelmu.com" has 't' before the domain and is refused.
  return host.size() > kAllowedLinkDomain.size() && host.ends_with(kAllowedLinkDomain) &&
         host[host.size() - kAllowedLinkDomain.size() - 1] == '.';
}

}  // namespace

std::optional<std::string> allowed_external_url(std::string_view text) {
  std::string_view link = trim_unicode_space(text);
  if (has_forbidden_char(link)) return std::nullopt;
  if (!link.starts_with(kScheme)) return std::nullopt;

  std::string_view rest = link.substr(kScheme.size());
  std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view path =
      authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;

  // A port is cut off before the comparison: "pelmu.com:8443" is compared as "pelmu.com".
  std::string host = ascii_lower(authority.substr(0, authority.find(':')));
  if (is_link_domain_host(host)) return std::string(link);
  if (host == kCodeHostingHost && path.starts_with(kAllowedRepositoryPrefix)) {
    return std::string(link);
  }
  return std::nullopt;
}

std::string refused_url_text(std::string_view url) {
  return fmt::format("refusing to open a URL outside {}: {}", kAllowedLinkDomain, url);
}

}  // namespace vellox::notice
