/*
 * Checks the Base64 encoder against fixed texts, against a separate decoder and inside a larger
 * buffer. The fixed pairs go through both base64_text and base64_size, so the predicted size and
 * the written text must agree. The round trip rests on decode_bit_by_bit, which shares no code
 * with the encoder and reports its own failures as it reads.
 */
#include "records/base64_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellox::records {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// An independent reading: each character's six bits in turn, padding ignored.
Bytes decode_bit_by_bit(std::string_view text) {
  const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes out;
  uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    if (c == '=') break;
    const auto value = alphabet.find(c);
    EXPECT_NE(value, std::string_view::npos) << "not in the alphabet: " << c;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    held += 6;
    // A byte is ready once eight bits are held. For "Zg==", Z is 25 and g is 32, so twelve bits
    // hold 1632; shifting off four gives 102, the letter f, and the mask keeps the four low bits,
    // here 0.
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<uint8_t>(bits >> held));
      bits &= (1u << held) - 1;
    }
  }
  // The unused low bits of a padded group must be zero, so stray bits there fail even when the
  // bytes come out right.
  EXPECT_EQ(bits, 0u) << "bits left over in " << text;
  return out;
}

TEST(Base64TextTest, FourCharactersPerThreeBytesWithTheLastGroupPadded) {
  struct Case {
    Bytes bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {bytes_of("f"), "Zg=="},
      {bytes_of("fo"), "Zm8="},
      {bytes_of("foo"), "Zm9v"},
      {bytes_of("foob"), "Zm9vYg=="},
      {bytes_of("fooba"), "Zm9vYmE="},
      {bytes_of("foobar"), "Zm9vYmFy"},
      {{0x00}, "AA=="},
      {{0xFF, 0xFF}, "//8="},
      {{0xFB, 0xEF, 0xBE}, "++++"},
      {{0x68, 0x69, 0x0D, 0x0A}, "aGkNCg=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64_text(c.bytes), c.text);
    EXPECT_EQ(base64_size(c.bytes.size()), c.text.size());
  }
}

// Every byte value in every place of a group, and every length of the last group.
TEST(Base64TextTest, EveryByteValueReadsBackAtEveryOffsetAndLength) {
  Bytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  // Dropping up to two leading bytes moves a value through the three places of a group; with the
  // trim, lengths run from 252 to 256 and cover all three remainders.
  for (std::size_t skip = 0; skip < 3; ++skip) {
    for (std::size_t trim = 0; trim < 3; ++trim) {
      const Bytes bytes(all.begin() + static_cast<std::ptrdiff_t>(skip),
                        all.end() - static_cast<std::ptrdiff_t>(trim));
      SCOPED_TRACE(::testing::Message() << "skip " << skip << ", trim " << trim);
      const std::string text = base64_text(bytes);
      EXPECT_EQ(text.size(), base64_size(bytes.size()));
      EXPECT_EQ(decode_bit_by_bit(text), bytes);
    }
  }
}

TEST(Base64TextTest, WritesInPlaceAndReturnsTheEnd) {
  // Twelve places hold two dots, eight characters for the five bytes and two more dots, so a write
  // outside the range or a terminating zero would show.
  std::string out(12, '.');
  const Bytes bytes = bytes_of("hello");
  char* end = put_base64(out.data() + 2, bytes.data(), bytes.size());
  EXPECT_EQ(end, out.data() + 2 + base64_size(bytes.size()));
  EXPECT_EQ(out, "..aGVsbG8=..");
}

}  // namespace
}  // namespace vellox::records
