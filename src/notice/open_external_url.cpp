/*
 * Hands an address to the system handler only in the trimmed form the allow-list returned, while a
 * refusal quotes it as passed.
 */
#include "notice/open_external_url.hpp"

#include <fmt/format.h>

#include "notice/link_check.hpp"
#include "shell/spawn.hpp"

namespace vellox::notice {

Result<> open_external_url(const std::string& url) {
  auto link = allowed_external_url(url);
  if (!link) return Error{refused_url_text(url)};
  auto started = shell::open_with_system_handler(*link);
  if (!started) return Error{fmt::format("could not open browser: {}", started.error().text)};
  return {};
}

}  // namespace vellox::notice
