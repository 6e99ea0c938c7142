/*
 * Encodes each received chunk once into a reusable buffer and builds the outgoing texts from
 * slices of it. `encode` lays out the log line, with the escaped data, hex and timestamp inside
 * it, puts the base64 text straight after the line feed, and records offsets as it goes. The
 * payload builders then join a head prepared by the constructor, those slices and the mark, so
 * `encode` must have run before them.
 */
#include "records/received_chunk.hpp"

#include <array>
#include <charconv>
#include <cstring>

#include "records/base64_text.hpp"
#include "records/json_writer.hpp"
#include "records/text_scan.hpp"

namespace vellox::records {
namespace {

constexpr std::string_view kLineHead = R"({"data":")";
constexpr std::string_view kLineMiddle = R"(","dir":"rx","hex":")";
constexpr std::string_view kPayloadMiddle = R"(","hex":")";
constexpr std::string_view kTsKey = R"(","ts":)";
constexpr std::size_t kMaxDigits = 20;  // of a 64-bit integer

// Each byte's two upper-case digits and a space, stored as one 4-byte word.
constexpr auto kHexTriples = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 4>, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) table[b] = {kDigits[b >> 4], kDigits[b & 0x0F], ' ', ' '};
  return table;
}();

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Writes the hex text of `n` bytes (n > 0) and one spare byte after it; returns its end.
char* put_hex(char* at, const uint8_t* bytes, std::size_t n) {
  // Each copy stores four bytes but advances three, so the next one overwrites the filler, and the
  // return drops the last space. Bytes 0A and FF give "0A FF", 5 characters, with 7 bytes touched.
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(at, kHexTriples[bytes[i]].data(), 4);
    at += 3;
  }
  return at - 1;
}

}  // namespace

ReceivedChunkText::ReceivedChunkText(std::string_view port) {
  payload_head_ = R"({"port":)";
  append_json_string(payload_head_, port);
  // Copied before the data key is added, so both heads share a port text that is escaped just
  // once.
  bytes_payload_head_ = payload_head_;
  payload_head_ += R"(,"data":")";
  bytes_payload_head_ += R"(,"base64":")";
}

void ReceivedChunkText::reserve(std::size_t bytes) {
  // Growing discards the old contents, so this has to run before `encode` takes its base pointer.
  if (bytes <= capacity_) return;
  buffer_ = std::make_unique_for_overwrite<char[]>(bytes);
  capacity_ = bytes;
}

void ReceivedChunkText::encode(std::span<const uint8_t> bytes, uint64_t ts) {
  const std::size_t n = bytes.size();
  reserve(kLineHead.size() + n * scan::kMaxEscapeBytes + scan::kJsonAtSlack + kLineMiddle.size() +
          n * 3 + 1 + kTsKey.size() + kMaxDigits + 2 + base64_size(n));
  char* const base = buffer_.get();
  char* at = put(base, kLineHead);
  data_begin_ = static_cast<std::size_t>(at - base);
  at = scan::lossy_utf8_json_at(at, bytes.data(), n);
  data_end_ = static_cast<std::size_t>(at - base);
  at = put(at, kLineMiddle);
  hex_begin_ = static_cast<std::size_t>(at - base);
  // With no bytes there is no trailing space to step back over, and `put_hex` would drop the
  // opening quote instead.
  if (n != 0) at = put_hex(at, bytes.data(), n);
  hex_end_ = static_cast<std::size_t>(at - base);
  at = put(at, kTsKey);
  at = std::to_chars(at, at + kMaxDigits, ts).ptr;
  *at++ = '}';
  *at++ = '\n';
  line_end_ = static_cast<std::size_t>(at - base);
  at = put_base64(at, bytes.data(), n);
  base64_end_ = static_cast<std::size_t>(at - base);
}

namespace {

constexpr std::size_t kMarkKeysBytes = 3 * kMaxDigits + 32;

void close_with_mark(std::string& out, const ChunkMark& mark) {
  append_mark_keys(out, mark);
  out.push_back('}');
}

}  // namespace

std::string ReceivedChunkText::payload_json(const ChunkMark& mark) const {
  const auto data = escaped_data();
  const auto hex_text = hex();
  // Begins with the quote that closes the hex string and stops before the line's brace and line
  // feed, leaving the object open for the mark keys.
  const auto tail = ts_tail();
  std::string out;
  out.reserve(payload_head_.size() + data.size() + kPayloadMiddle.size() + hex_text.size() +
              tail.size() + kMarkKeysBytes);
  out += payload_head_;
  out += data;
  out += kPayloadMiddle;
  out += hex_text;
  out += tail;
  close_with_mark(out, mark);
  return out;
}

std::string ReceivedChunkText::bytes_payload_json(const ChunkMark& mark) const {
  const auto bytes = base64();
  const auto tail = ts_tail();
  std::string out;
  out.reserve(bytes_payload_head_.size() + bytes.size() + tail.size() + kMarkKeysBytes);
  out += bytes_payload_head_;
  out += bytes;
  out += tail;
  close_with_mark(out, mark);
  return out;
}

}  // namespace vellox::records
