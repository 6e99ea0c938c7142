#include "records/received_chunk.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "records/base64_text.hpp"
#include "records/hex_text.hpp"
#include "records/log_line.hpp"
#include "records/serial_data_payload.hpp"
#include "records/utf8_lossy.hpp"

namespace vellox::records {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Checks the encoder's three texts against the general writers and against an
// independent JSON writer, for `bytes` as one chunk.
void expect_same_texts(ReceivedChunkText& encoder, std::string_view port, const Bytes& bytes,
                       uint64_t ts) {
  encoder.encode(bytes, ts);
  const std::string data = decode_utf8_lossy(bytes);
  const std::string hex = hex_text(bytes);
  const std::string quoted = nlohmann::json(data).dump();
  const std::string ts_text = std::to_string(ts);

  EXPECT_EQ(encoder.hex(), hex);
  EXPECT_EQ(encoder.log_line(), log_line_to_json({data, LogDirection::Received, hex, ts}) + "\n");
  EXPECT_EQ(encoder.log_line(), R"({"data":)" + quoted + R"(,"dir":"rx","hex":")" + hex +
                                    R"(","ts":)" + ts_text + "}\n");
  // The chunk's place in its session follows `ts`: recorded (its first line's number) or not.
  for (const ChunkMark& mark : {ChunkMark{7, 41, 2}, ChunkMark{8, std::nullopt, 0}}) {
    const std::string mark_keys = fmt::format(
        R"(,"line":{},"recording":{},"seq":{}}})",
        mark.line ? std::to_string(*mark.line) : std::string("null"), mark.recording, mark.seq);
    std::string record = serial_data_payload_to_json({std::string(port), data, hex, ts});
    record.pop_back();
    EXPECT_EQ(encoder.payload_json(mark), record + mark_keys);
    EXPECT_EQ(encoder.payload_json(mark), R"({"port":)" + nlohmann::json(std::string(port)).dump() +
                                              R"(,"data":)" + quoted + R"(,"hex":")" + hex +
                                              R"(","ts":)" + ts_text + mark_keys);
    EXPECT_EQ(encoder.bytes_payload_json(mark),
              R"({"port":)" + nlohmann::json(std::string(port)).dump() + R"(,"base64":")" +
                  base64_text(bytes) + R"(","ts":)" + ts_text + mark_keys);
  }
}

// The word-at-a-time scan must find every byte that changes the text wherever
// it falls, at the chunk's edges included.
TEST(ReceivedChunkTextTest, EverySpecialByteAtEveryPosition) {
  Bytes specials;
  for (int b = 0; b < 0x20; ++b) specials.push_back(static_cast<uint8_t>(b));
  for (int b : {0x22, 0x5C, 0x7F, 0x80, 0xBF, 0xC0, 0xC1, 0xC3, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF})
    specials.push_back(static_cast<uint8_t>(b));
  ReceivedChunkText encoder("P");
  for (const uint8_t special : specials) {
    for (std::size_t length : {1u, 7u, 8u, 9u, 24u}) {
      for (std::size_t at = 0; at < length; ++at) {
        Bytes bytes(length, 'a');
        bytes[at] = special;
        SCOPED_TRACE(::testing::Message()
                     << "byte " << int(special) << " at " << at << " of " << length);
        expect_same_texts(encoder, "P", bytes, 1700000000000 + at);
      }
    }
  }
}

// A chunk is decoded on its own: characters cut at either end, and ill-formed
// sequences, each give their replacements, next to and across word boundaries.
TEST(ReceivedChunkTextTest, IllFormedAndCutSequencesAtEveryPlace) {
  const std::vector<std::string> sequences = {
      "\xC3",              // a two-byte character's lead without its tail
      "\xA9",              // a stray continuation byte
      "\xE2\x82",          // three-byte character cut after two
      "\xF0\x9F\x98",      // four-byte character cut after three
      "\xED\xA0\x80",      // a surrogate
      "\xE0\x80\xAF",      // an overlong form
      "\xC0\xAF",          // an overlong two-byte form
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xC3\xA9",          // well-formed, to be kept
      "\xE2\x82\xAC",      // well-formed
      "\xF0\x9F\x98\x80",  // well-formed
  };
  ReceivedChunkText encoder("/dev/ttyUSB0");
  for (const auto& sequence : sequences) {
    for (std::size_t at = 0; at <= 16; ++at) {
      std::string text(16, 'x');
      text.insert(at, sequence);
      SCOPED_TRACE(::testing::Message() << "sequence " << hex_text(sequence) << " at " << at);
      expect_same_texts(encoder, "/dev/ttyUSB0", bytes_of(text), 0);
      expect_same_texts(encoder, "/dev/ttyUSB0", bytes_of(sequence + text), 1);
      expect_same_texts(encoder, "/dev/ttyUSB0", bytes_of(text + sequence), 2);
    }
  }
}

// One encoder is reused from chunk to chunk, its buffer growing and the
// chunks shrinking again, as in a reader thread.
TEST(ReceivedChunkTextTest, ReusedEncoderMatchesOnRandomChunks) {
  const Bytes alphabet = {'a',  'Z',  '0',  ' ',  '"',  '\\', '\r', '\n', '\t',
                          0x00, 0x1B, 0x7F, 0x80, 0xA9, 0xBF, 0xC2, 0xC3, 0xE2,
                          0x82, 0xAC, 0xED, 0xF0, 0x9F, 0x98, 0xF4, 0xFF};
  std::mt19937 random(7);
  ReceivedChunkText encoder("COM\"3\\");
  for (int round = 0; round < 2000; ++round) {
    Bytes bytes(random() % 300);
    for (auto& b : bytes)
      b = random() % 4 == 0 ? static_cast<uint8_t>(random()) : alphabet[random() % alphabet.size()];
    SCOPED_TRACE(hex_text(bytes));
    expect_same_texts(encoder, "COM\"3\\", bytes, random());
  }
}

// Each byte value goes through its own entry of the encoder's byte table:
// every value at each place of an eight-byte word and after a clean word,
// and every lead byte followed by every value, then by a valid second byte
// and every value (the three- and four-byte forms' ranges).
TEST(ReceivedChunkTextTest, EveryByteValueAndEveryLeadContinuation) {
  ReceivedChunkText encoder("P");
  for (int b = 0; b < 256; ++b) {
    for (std::size_t at : {0u, 3u, 7u, 8u, 15u, 16u}) {
      Bytes bytes(17, 'a');
      bytes[at] = static_cast<uint8_t>(b);
      SCOPED_TRACE(::testing::Message() << "byte " << b << " at " << at);
      expect_same_texts(encoder, "P", bytes, 1);
    }
  }
  for (int lead = 0xC2; lead <= 0xF4; ++lead) {
    const uint8_t second = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    for (int next = 0; next < 256; ++next) {
      SCOPED_TRACE(::testing::Message() << "lead " << lead << " then " << next);
      expect_same_texts(encoder, "P",
                        Bytes{'a', static_cast<uint8_t>(lead), static_cast<uint8_t>(next), 'b'}, 2);
      expect_same_texts(encoder, "P",
                        Bytes{static_cast<uint8_t>(lead), second, static_cast<uint8_t>(next), 0x80,
                              'c', 'd', 'e', 'f', 'g', 'h'},
                        3);
    }
  }
}

TEST(ReceivedChunkTextTest, FullChunksOfTheWidestBytes) {
  ReceivedChunkText encoder("P");
  for (uint8_t b : {0x01, 0xFF, 0x22, 0x41}) {
    SCOPED_TRACE(int(b));
    expect_same_texts(encoder, "P", Bytes(4096, b), UINT64_MAX);
  }
  expect_same_texts(encoder, "P", Bytes{}, 5);
}

}  // namespace
}  // namespace vellox::records
