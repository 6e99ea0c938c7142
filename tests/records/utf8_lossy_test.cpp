/*
 * Checks the decoder that turns bytes into valid UTF-8 by putting U+FFFD where they are malformed,
 * together with its validity check and its appending form. One table drives the decoder and the
 * check, since a text is valid exactly when decoding leaves it unchanged.
 */
#include "records/utf8_lossy.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vellox::records {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct LossyCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(Utf8LossyTest, ReplacesEachMaximalInvalidSubpartOnce) {
  // A cut-off but so far correct sequence gives one replacement: E2 82 is one. A byte that cannot
  // continue the sequence starts anew: A0 may not follow ED, so ED, A0 and 80 give three.
  const std::vector<LossyCase> cases = {
      {"empty", "", ""},
      {"ascii with controls", "hi\r\n\x1b[0m", "hi\r\n\x1b[0m"},
      {"two-byte character", "\xC3\xA9", "\xC3\xA9"},
      {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"lone FF", "\xFF", R},
      {"stray continuation bytes", "\x80\xBF", R + R},
      {"lead byte cut off at the end", "a\xC3", "a" + R},
      {"three-byte character cut off", "\xE2\x82", R},
      {"four-byte character cut off", "\xF0\x9F\x98", R},
      {"truncated sequence before ascii", "\xE2\x82x", R + "x"},
      {"overlong two-byte lead C0", "\xC0\xAF", R + R},
      {"overlong three-byte form", "\xE0\x80\x80", R + R + R},
      {"encoded surrogate", "\xED\xA0\x80", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"F5 lead", "\xF5\x80", R + R},
      {"Unicode standard example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_utf8_lossy(c.in), c.out);
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

// No state is kept between calls, so C3 and A9, which together are one character, give one
// replacement on each side.
TEST(Utf8LossyTest, CharacterSplitAcrossChunksBecomesReplacementInBoth) {
  const std::vector<uint8_t> first = {0x61, 0xC3};
  const std::vector<uint8_t> second = {0xA9, 0x62};
  EXPECT_EQ(decode_utf8_lossy(first), "a" + R);
  EXPECT_EQ(decode_utf8_lossy(second), R + "b");
}

TEST(Utf8LossyTest, AppendsAfterExistingText) {
  std::string out = "x";
  append_utf8_lossy(out, "\xFFy");
  EXPECT_EQ(out, "x" + R + "y");
}

}  // namespace
}  // namespace vellox::records
