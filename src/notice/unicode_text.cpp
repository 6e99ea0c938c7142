#include "notice/unicode_text.hpp"

namespace vellox::notice {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The number of continuation bytes after lead byte `b` and the allowed range
// of the first of them (which excludes overlong forms, surrogates and values
// above U+10FFFF); 0 continuation bytes for a byte that cannot lead.
struct LeadRule {
  int continuation = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

LeadRule lead_rule(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {};
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++at;
      continue;
    }
    LeadRule rule = lead_rule(lead);
    std::size_t taken = 1;
    bool complete = rule.continuation > 0;
    for (int k = 0; complete && k < rule.continuation; ++k) {
      if (at + taken >= bytes.size()) {
        complete = false;
        break;
      }
      auto b = static_cast<unsigned char>(bytes[at + taken]);
      bool fits = k == 0 ? (b >= rule.low && b <= rule.high) : is_continuation(b);
      if (!fits) {
        complete = false;
        break;
      }
      ++taken;
    }
    if (complete) {
      out.append(bytes.substr(at, taken));
    } else {
      out.append(kReplacement);
    }
    at += taken;
  }
  return out;
}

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
