/*
 * Matches a lower-cased copy of the origin against fixed schemes and hosts, without parsing it as
 * a URL. Whatever follows the host must be nothing or a colon and a port.
 */
#include "ws_server/loopback_origin.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace vellox::ws_server {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_port(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return false;
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

bool is_loopback_origin(std::string_view origin) {
  const std::string o = lower(origin);
  std::string_view rest = o;
  if (rest.starts_with("http://")) {
    rest.remove_prefix(7);
  } else if (rest.starts_with("https://")) {
    rest.remove_prefix(8);
  } else {
    return false;
  }
  static constexpr std::array<std::string_view, 3> kHosts{"localhost", "127.0.0.1", "[::1]"};
  for (std::string_view host : kHosts) {
    if (!rest.starts_with(host)) continue;
    std::string_view after = rest.substr(host.size());
    if (after.empty()) return true;
    return after.front() == ':' && is_port(after.substr(1));
  }
  return false;
}

}  // namespace vellox::ws_server
