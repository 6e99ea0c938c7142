#include "notice/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellox::notice {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(UnicodeTextTest, DecodesUtf8ReplacingEachIllFormedSequence) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"ascii passes", "abc", "abc"},
      {"two- to four-byte sequences pass", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"stray byte",
       "a\xFF"
       "b",
       "a" + kFffd + "b"},
      {"sequence cut short by the end", "a\xE2\x82", "a" + kFffd},
      {"sequence cut short by ascii", "\xE2\x82z", kFffd + "z"},
      {"overlong form", "\xC0\xAF", kFffd + kFffd},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"lone continuation", "\x80", kFffd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_utf8_lossy(c.in), c.out);
  }
}

TEST(UnicodeTextTest, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {" \t\r\n\v\fa b\n", "a b"},
      {"\xC2\x85\xC2\xA0x\xE3\x80\x80", "x"},  // U+0085, U+00A0, U+3000
      {"\xE2\x80\xA8\xE2\x80\x8A"
       "x\xE2\x81\x9F",
       "x"},                               // U+2028, U+200A, U+205F
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},  // U+200B is no White_Space
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(trim_unicode_space(c.in), c.out);
  }
}

TEST(UnicodeTextTest, TruncatesByCodePointsWithAnEllipsis) {
  std::string letters120(120, 'a');
  std::string e_acute120;
  for (int i = 0; i < 120; ++i) e_acute120 += "\xC3\xA9";

  EXPECT_EQ(truncate_chars(letters120, 120), letters120);
  EXPECT_EQ(truncate_chars(letters120 + "b", 120), letters120 + "\xE2\x80\xA6");
  EXPECT_EQ(truncate_chars(e_acute120, 120), e_acute120);  // 240 bytes, 120 characters
  EXPECT_EQ(truncate_chars(e_acute120 + "\xC3\xA9", 120), e_acute120 + "\xE2\x80\xA6");
  EXPECT_EQ(truncate_chars("", 0), "");
  EXPECT_EQ(truncate_chars("ab", 0), "\xE2\x80\xA6");
}

}  // namespace
}  // namespace vellox::notice
