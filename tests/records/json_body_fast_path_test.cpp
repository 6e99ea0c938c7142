// The received-chunk fast path (scan::lossy_utf8_json_at) against the general
// JSON string writer (append_json_body), which decodes and escapes byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "records/hex_text.hpp"
#include "records/json_writer.hpp"
#include "records/text_scan.hpp"

namespace vellox::records {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// The fast path's text for `bytes`, written into a heap block of exactly the
// room it asks for, so that the sanitizer catches a write past it.
std::string fast_body(std::string_view bytes) {
  const std::size_t room = bytes.size() * scan::kMaxEscapeBytes + scan::kJsonAtSlack;
  const auto block = std::make_unique<char[]>(room);
  const char* const begin = block.get();
  const char* end = scan::lossy_utf8_json_at(
      block.get(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return std::string(begin, end);
}

std::string general_body(std::string_view bytes) {
  std::string out;
  append_json_body(out, bytes);
  return out;
}

struct BodyCase {
  const char* name;
  std::string in;
  std::string out;
};

TEST(JsonBodyFastPathTest, MatchesTheGeneralWriterOnEachKindOfInput) {
  const std::vector<BodyCase> cases = {
      {"empty", "", ""},
      {"ascii run over several words", "The quick brown fox jumps over the lazy dog 0123456789",
       "The quick brown fox jumps over the lazy dog 0123456789"},
      {"short escapes", "\"\\\b\t\n\f\r", R"(\"\\\b\t\n\f\r)"},
      {"other controls", std::string("\x00\x01\x1B\x1F", 4), R"(\u0000\u0001\u001b\u001f)"},
      {"DEL and slash kept", "\x7F/", "\x7F/"},
      {"escapes inside a word of ASCII", "abc\"def\\ghi\r\n", R"(abc\"def\\ghi\r\n)"},
      {"two-, three-, four-byte characters", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"U+FFFD received is kept", R + R, R + R},
      {"stray continuation bytes", "\x80\xBF", R + R},
      {"C0 C1 F5 FF never begin a character", "\xC0\xC1\xF5\xFF", R + R + R + R},
      {"overlong two-byte form", "\xC0\xAF", R + R},
      {"overlong three-byte form", "\xE0\x80\xAF", R + R + R},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", R + R + R + R},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", R + R + R + R + R + R},
      {"last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"cut off at the chunk end", "ab\xF0\x9F\x98", "ab" + R},
      {"cut off at the chunk start",
       "\x98\x80"
       "ab",
       R + R + "ab"},
      {"lead byte then a control", std::string("\xC3\x00", 2), R + R"(\u0000)"},
      {"lead byte then a quote", "\xE2\x82\"", R + R"(\")"},
      {"lead byte then a lead byte", "\xE2\xC3\xA9", R + "\xC3\xA9"},
      {"replacement next to a replacement",
       "\xF1\x80\x80\xE1\x80\xC2"
       "b",
       R + R + R + "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fast_body(c.in), c.out);
    EXPECT_EQ(general_body(c.in), c.out);
  }
}

// Every sequence of up to three bytes drawn from the bytes at the edges of
// each range the decoder and the escaper tell apart, and of four after a
// four-byte lead (the longest run of bytes taken back when a character breaks
// off), at the start of a chunk, across a word boundary, and cut off at the end.
TEST(JsonBodyFastPathTest, EverySequenceOfRangeEdgeBytesAtEachPlace) {
  const std::vector<uint8_t> edges = {0x00, 0x0A, 0x1F, 0x20, 0x22, 0x5C, 0x7E, 0x7F, 0x80, 0x8F,
                                      0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1,
                                      0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  const std::string ascii = "abcdefghijk";
  auto matches = [&](const std::string& sequence) {
    for (const std::string& text :
         {sequence + ascii, ascii.substr(0, 7) + sequence + ascii, ascii + sequence}) {
      if (fast_body(text) != general_body(text)) {
        ADD_FAILURE() << "input " << hex_text(text);
        return false;
      }
    }
    return true;
  };
  for (const uint8_t a : edges) {
    for (const uint8_t b : edges) {
      if (!matches({static_cast<char>(a), static_cast<char>(b)})) return;
      for (const uint8_t c : edges) {
        const std::string three = {static_cast<char>(a), static_cast<char>(b),
                                   static_cast<char>(c)};
        if (!matches(three)) return;
        if (a < 0xF0 || a > 0xF4) continue;
        for (const uint8_t d : edges) {
          if (!matches(three + static_cast<char>(d))) return;
        }
      }
    }
  }
}

// Whole chunks of random bytes (the state machine on every byte) and of
// mostly-ASCII text (words in and out of the ASCII path) of every size up to
// a full read.
TEST(JsonBodyFastPathTest, RandomChunksMatchTheGeneralWriter) {
  std::mt19937 random(29);
  for (int round = 0; round < 400; ++round) {
    std::string bytes(round < 200 ? random() % 64 : random() % 4097, '\0');
    const bool mostly_ascii = round % 2 == 0;
    for (auto& b : bytes) {
      const auto value = static_cast<char>(random());
      b = mostly_ascii && random() % 8 != 0 ? static_cast<char>('a' + random() % 26) : value;
    }
    const std::string fast = fast_body(bytes);
    ASSERT_EQ(fast, general_body(bytes)) << hex_text(bytes);
  }
}

}  // namespace
}  // namespace vellox::records
