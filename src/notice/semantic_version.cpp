/*
 * Parses and orders semantic versions. Parsing cuts the text from its end: build metadata is
 * checked and dropped, the pre-release part is set aside, and exactly three numbers must remain.
 * compare() relies on what parsing guarantees, above all that numeric pre-release identifiers have
 * no leading zeros.
 */
#include "notice/semantic_version.hpp"

#include <algorithm>
#include <charconv>

namespace vellox::notice {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::optional<uint64_t> read_number(std::string_view s) {
  // "0" passes and "01" does not. A number too large for 64 bits makes from_chars report an error
  // and is refused too.
  if (!all_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t at = s.find(sep);
    // Empty parts are kept, so "1..2" gives "1", "" and "2", and an empty text gives one empty
    // part. valid_identifiers() and read_number() count on seeing these to refuse them.
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

bool valid_identifiers(std::string_view s) {
  for (auto part : split(s, '.')) {
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return false;
  }
  return true;
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool a_num = all_digits(a);
  bool b_num = all_digits(b);
  if (a_num && b_num) {
    // Without leading zeros the longer number is the larger, so "9" sorts before "10", and equal
    // lengths compare as text. Nothing is converted, so a long identifier cannot overflow.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  // A numeric identifier sorts below one with letters or hyphens: "1" comes before "alpha".
  if (a_num != b_num) return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  // The '+' must be cut before the '-' is sought, because build metadata may hold hyphens: in
  // "1.0.0+a-b" the hyphen starts no pre-release part.
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    if (!valid_identifiers(text.substr(plus + 1))) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view pre;
  // Only the first hyphen separates, so "1.0.0-rc-1" has the single identifier "rc-1". A bare
  // "1.0.0-" is refused, since its one identifier is empty.
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    if (!valid_identifiers(pre)) return std::nullopt;
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = read_number(core[0]);
  auto minor = read_number(core[1]);
  auto patch = read_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;

  SemanticVersion version{*major, *minor, *patch, {}};
  if (dash != std::string_view::npos) {
    for (auto part : split(pre, '.')) {
      // Applies to the pre-release part alone: "1.0.0-01" is refused, "1.0.0+01" is accepted.
      if (all_digits(part) && part.size() > 1 && part.front() == '0') return std::nullopt;
      version.pre_release.emplace_back(part);
    }
  }
  return version;
}

std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // With equal numbers, a version without a pre-release part is the higher: 1.0.0 comes after
  // 1.0.0-rc.1.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    return b.pre_release.size() == 0 && a.pre_release.size() == 0 ? std::strong_ordering::equal
           : a.pre_release.empty()                                ? std::strong_ordering::greater
                                                                  : std::strong_ordering::less;
  }
  std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a.pre_release[i], b.pre_release[i]); c != 0) return c;
  }
  // All shared identifiers are equal here, so the longer list is the higher: "alpha.1" comes after
  // "alpha".
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace vellox::notice
