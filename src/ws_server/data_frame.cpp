/*
 * Appends fixed JSON pieces and escaped chunk texts to a single string in one pass, then hands it
 * over as a shared immutable frame.
 */
#include "ws_server/data_frame.hpp"

#include <charconv>

#include "records/json_writer.hpp"

namespace vellox::ws_server {

Frame data_frame(std::string_view port, std::span<const SharedChunk> chunks) {
  std::size_t text_bytes = 0;
  // The extra byte per chunk is for the space between hex texts. The sum is only an estimate:
  // escaping can lengthen a text, and the string then grows.
  for (const auto& chunk : chunks) text_bytes += chunk->data.size() + chunk->hex.size() + 1;
  std::string out;
  out.reserve(text_bytes + port.size() + 64);
  out += R"({"type":"data","port":)";
  records::append_json_string(out, port);
  out += R"(,"data":")";
  // Each chunk's data is whole UTF-8, so escaping chunk by chunk writes what
  // escaping their concatenation would.
  for (const auto& chunk : chunks) records::append_json_body(out, chunk->data);
  out += R"(","hex":")";
  // Set once a hex text is written, so chunks without hex leave no stray space: "41", "", "42"
  // gives "41 42".
  bool any_hex = false;
  for (const auto& chunk : chunks) {
    if (chunk->hex.empty()) continue;
    if (any_hex) out += ' ';
    records::append_json_body(out, chunk->hex);
    any_hex = true;
  }
  out += R"(","ts":)";
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, chunks.front()->ts).ptr;
  out.append(digits, end);
  out += '}';
  return std::make_shared<const std::string>(std::move(out));
}

}  // namespace vellox::ws_server
