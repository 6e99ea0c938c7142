#include "notice/open_external_url.hpp"

#include <fmt/format.h>

#include "notice/link_check.hpp"
#include "notice/system_opener.hpp"

namespace vellox::notice {

Result<> open_external_url(const std::string& url) {
  auto link = allowed_external_url(url);
  if (!link) return Error{refused_url_text(url)};
  auto started = open_in_system_handler(*link);
  if (!started) return Error{fmt::format("could not open browser: {}", started.error().text)};
  return {};
}

}  // namespace vellox::notice
