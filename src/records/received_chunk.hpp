#pragma once
// The texts of one received chunk, encoded in one pass per chunk into a buffer
// that a reader thread keeps from chunk to chunk: the chunk's `data` as a JSON
// string body (decoded as in utf8_lossy.hpp, escaped as in json_writer.hpp),
// its hex text (hex_text.hpp), its base64 text (base64_text.hpp), and from
// these the log line (log_line.hpp, line feed included), the "serial-data"
// payload (serial_data_payload.hpp) and the payload's compact form. The log
// line and the payload are byte for byte those of the general writers. Not
// thread-safe; one encoder per reader thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "records/chunk_mark.hpp"

namespace vellox::records {

class ReceivedChunkText {
 public:
  // `port` is the session key written into every payload.
  explicit ReceivedChunkText(std::string_view port);

  // Encodes `bytes` received at `ts`; the views below stay valid until the next call.
  void encode(std::span<const uint8_t> bytes, uint64_t ts);

  // The "rx" line of log.jsonl, its line feed included.
  [[nodiscard]] std::string_view log_line() const {
    return {buffer_.get(), static_cast<std::size_t>(line_end_)};
  }
  [[nodiscard]] std::string_view hex() const {
    return {buffer_.get() + hex_begin_, static_cast<std::size_t>(hex_end_ - hex_begin_)};
  }
  // The compact "serial-data" payload, with the chunk's place in its session
  // (chunk_mark.hpp) after `ts`: a new text.
  [[nodiscard]] std::string payload_json(const ChunkMark& mark) const;
  // The same chunk for our own pages' transports, {"port":<key>,"base64":<bytes>,"ts":<ts>,…mark}:
  // the bytes as base64 text (about 1.33 characters a byte against the payload's 4 or more);
  // the page decodes `data` from them. A new text.
  [[nodiscard]] std::string bytes_payload_json(const ChunkMark& mark) const;

 private:
  [[nodiscard]] std::string_view escaped_data() const {
    return {buffer_.get() + data_begin_, static_cast<std::size_t>(data_end_ - data_begin_)};
  }
  // `","ts":<ts>` without the object's closing brace.
  [[nodiscard]] std::string_view ts_tail() const {
    return {buffer_.get() + hex_end_, static_cast<std::size_t>(line_end_ - 2 - hex_end_)};
  }
  [[nodiscard]] std::string_view base64() const {
    return {buffer_.get() + line_end_, static_cast<std::size_t>(base64_end_ - line_end_)};
  }
  void reserve(std::size_t bytes);

  std::string payload_head_;        // {"port":"<key>","data":"
  std::string bytes_payload_head_;  // {"port":"<key>","base64":"
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t data_begin_ = 0;
  std::size_t data_end_ = 0;
  std::size_t hex_begin_ = 0;
  std::size_t hex_end_ = 0;
  std::size_t line_end_ = 0;
  std::size_t base64_end_ = 0;  // the base64 text lies after the log line
};

}  // namespace vellox::records
