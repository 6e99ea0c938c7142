/*
 * Checks the hex text of byte sequences, both returned as a new string and appended to an existing
 * one, up to a 4096-byte chunk.
 */
#include "records/hex_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vellox::records {
namespace {

TEST(HexTextTest, TwoUpperCaseDigitsPerByteSeparatedBySingleSpaces) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string hex;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{0x00}, "00"},
      {{0x68, 0x69, 0x0D, 0x0A}, "68 69 0D 0A"},
      {{0xFF, 0xAB, 0x01}, "FF AB 01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(hex_text(c.bytes), c.hex);
  }
  EXPECT_EQ(hex_text(std::string_view("A\r\n")), "41 0D 0A");
}

TEST(HexTextTest, AppendsToAReusedBuffer) {
  std::string buffer = "keep";
  const std::vector<uint8_t> bytes = {0xDE, 0xAD};
  append_hex_text(buffer, bytes);
  // No space goes between the old text and the first byte; separators stand only between bytes of
  // the same call.
  EXPECT_EQ(buffer, "keepDE AD");
  buffer.clear();
  append_hex_text(buffer, bytes);
  EXPECT_EQ(buffer, "DE AD");
}

TEST(HexTextTest, FullChunkHasThreeCharactersPerByteLessOne) {
  std::vector<uint8_t> chunk(4096);
  // The cast wraps at 256, so the chunk repeats 00 to FF sixteen times and ends in FE FF.
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i);
  const std::string hex = hex_text(chunk);
  // Two digits per byte and 4095 spaces make 12287 characters.
  ASSERT_EQ(hex.size(), 4096u * 3 - 1);
  EXPECT_EQ(hex.substr(0, 11), "00 01 02 03");
  EXPECT_EQ(hex.substr(hex.size() - 5), "FE FF");
}

}  // namespace
}  // namespace vellox::records
