/*
 * Decodes UTF-8 one code point at a time and builds trimming and truncation on that walk. Both
 * note byte offsets while visiting, so their cuts fall between code points and never inside a
 * sequence.
 */
#include "notice/unicode_text.hpp"

namespace vellox::notice {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

}  // namespace

// The lead byte gives the count of continuation bytes, each adding six bits. For E2 80 A6, `extra`
// is 2 and cp goes from 0x2 to 0x80 to 0x2026, with length 3.
char32_t decode_code_point(std::string_view text, std::size_t at, std::size_t& length) {
  auto b0 = static_cast<unsigned char>(text[at]);
  int extra = b0 < 0x80 ? 0 : b0 < 0xE0 ? 1 : b0 < 0xF0 ? 2 : 3;
  if (at + static_cast<std::size_t>(extra) >= text.size()) {
    length = 1;  // a sequence cut short: only in text that was not valid to begin with
    return 0xFFFD;
  }
  char32_t cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k <= extra; ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  length = static_cast<std::size_t>(extra) + 1;
  return cp;
}

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// One forward pass finds both ends: the first non-space sets `begin`, and each non-space moves
// `end` past itself. Text of spaces alone leaves begin at size and end at 0, which gives an empty
// view.
std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for_each_code_point(text, [&](char32_t cp, std::size_t at, std::size_t length) {
    if (!is_unicode_space(cp)) {
      if (begin == text.size()) begin = at;
      end = at + length;
    }
    return true;
  });
  if (begin >= end) return text.substr(text.size());
  return text.substr(begin, end - begin);
}

std::string truncate_chars(std::string_view text, std::size_t n) {
  std::size_t count = 0;
  std::size_t cut = text.size();
  for_each_code_point(text, [&](char32_t, std::size_t at, std::size_t) {
    // Reached only when a code point follows the first `n`: with n = 3, "abc" stays whole and
    // "abcd" is cut at byte 3.
    if (count == n) {
      cut = at;
      return false;
    }
    ++count;
    return true;
  });
  if (cut == text.size()) return std::string(text);
  std::string out(text.substr(0, cut));
  out.append(kEllipsis);
  return out;
}

}  // namespace vellox::notice
