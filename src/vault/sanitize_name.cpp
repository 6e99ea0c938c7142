/*
 * Cleans a name in two passes: separators are replaced byte by byte, then white space is trimmed
 * by whole code points, first forwards and then backwards. For example " a/b " becomes "a-b". A
 * name of nothing but white space comes out empty, so callers must handle that.
 */
#include "vault/sanitize_name.hpp"

#include <cstdint>

namespace vellox::vault {
namespace {

bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes the code point starting at `at` (the text is any bytes; a stray byte
// decodes as itself, which is never white space above 0x7F here).
char32_t decode_at(std::string_view s, std::size_t at, std::size_t& len) {
  const auto c = static_cast<unsigned char>(s[at]);
  auto cont = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]) & 0x3F; };
  if (c < 0x80) {
    len = 1;
    return c;
  }
  if ((c & 0xE0) == 0xC0 && at + 1 < s.size()) {
    len = 2;
    return static_cast<char32_t>(((c & 0x1F) << 6) | cont(1));
  }
  // The ideographic space E3 80 80 gives 3 << 12, or 0x3000. Continuation bytes are masked but not
  // checked.
  if ((c & 0xF0) == 0xE0 && at + 2 < s.size()) {
    len = 3;
    return static_cast<char32_t>(((c & 0x0F) << 12) | (cont(1) << 6) | cont(2));
  }
  if ((c & 0xF8) == 0xF0 && at + 3 < s.size()) {
    len = 4;
    return static_cast<char32_t>(((c & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3));
  }
  len = 1;
  // Stray and cut-off bytes give the replacement character, which is not white space, so trimming
  // stops at them.
  return 0xFFFD;
}

// The byte offset at which the code point ending at `end` starts.
std::size_t start_of_last(std::string_view s, std::size_t end) {
  // Needs end > 0. Steps back over at most three continuation bytes, the most a four-byte code
  // point has.
  std::size_t at = end - 1;
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80 && end - at < 4) --at;
  return at;
}

}  // namespace

std::string sanitize_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // Bytes of a multi-byte UTF-8 character are all 0x80 or above, so this never alters part of
    // one.
    if (c == '/' || c == ':' || c == '\\') c = '-';
  }
  std::string_view view(out);
  std::size_t begin = 0;
  while (begin < view.size()) {
    std::size_t len = 1;
    if (!is_unicode_space(decode_at(view, begin, len))) break;
    begin += len;
  }
  std::size_t end = view.size();
  while (end > begin) {
    std::size_t at = start_of_last(view, end);
    std::size_t len = 1;
    if (at < begin || at + len > end) break;
    char32_t c = decode_at(view, at, len);
    // The code point must end exactly at `end`. After "x", the bytes C2 A0 A0 decode as a two-byte
    // space with one byte left over, so nothing is trimmed.
    if (at + len != end || !is_unicode_space(c)) break;
    end = at;
  }
  return std::string(view.substr(begin, end - begin));
}

}  // namespace vellox::vault
