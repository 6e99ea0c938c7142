/*
 * Reads version text into three numbers and has no failure path: parse_app_version trims and cuts
 * the text, then read_part converts each dotted piece.
 */
#include "notice/app_version.hpp"

#include <array>
#include <charconv>

#include "notice/unicode_text.hpp"

namespace vellox::notice {
namespace {

uint64_t read_part(std::string_view part) {
  if (part.empty()) return 0;
  for (char c : part) {
    if (c < '0' || c > '9') return 0;
  }
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // A number too large for 64 bits is reported through ec and counts 0 instead of wrapping.
  if (ec != std::errc{} || end != part.data() + part.size()) return 0;
  return value;
}

}  // namespace

VersionTriple parse_app_version(std::string_view text) {
  std::string_view rest = trim_unicode_space(text);
  while (!rest.empty() && rest.front() == 'v') rest.remove_prefix(1);
  // "v1.4-rc.2" has become "1.4-rc.2" and is cut to "1.4", giving 1, 4, 0.
  rest = rest.substr(0, rest.find_first_of("-+"));

  std::array<uint64_t, 3> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::size_t dot = rest.find('.');
    parts[i] = read_part(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return {parts[0], parts[1], parts[2]};
}

}  // namespace vellox::notice
