/*
 * Checks trimming against Unicode's White_Space set and truncation by code points, with the UTF-8
 * written as escaped bytes so that code working on single bytes would fail.
 */
#include "notice/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellox::notice {
namespace {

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
  // Each character here is the two bytes C3 A9, so a limit counted in bytes would cut the string
  // after 60 characters.
  for (int i = 0; i < 120; ++i) e_acute120 += "\xC3\xA9";

  EXPECT_EQ(truncate_chars(letters120, 120), letters120);
  EXPECT_EQ(truncate_chars(letters120 + "b", 120), letters120 + "\xE2\x80\xA6");
  EXPECT_EQ(truncate_chars(e_acute120, 120), e_acute120);  // 240 bytes, 120 characters
  EXPECT_EQ(truncate_chars(e_acute120 + "\xC3\xA9", 120), e_acute120 + "\xE2\x80\xA6");
  EXPECT_EQ(truncate_chars("", 0), "");
  // The ellipsis comes on top of the limit: with 0 characters kept, the result is still one
  // character long.
  EXPECT_EQ(truncate_chars("ab", 0), "\xE2\x80\xA6");
}

}  // namespace
}  // namespace vellox::notice
