/*
 * Writes a received chunk's payload as a JSON object with its keys in a fixed order.
 */
#include "records/serial_data_payload.hpp"

#include "records/json_forms.hpp"

namespace vellox::records {

void write_json(JsonWriter& writer, const SerialDataPayload& payload) {
  writer.begin_object();
  writer.key("port").string(payload.port);
  writer.key("data").string(payload.data);
  writer.key("hex").string(payload.hex);
  writer.key("ts").unsigned_integer(payload.ts);
  writer.end_object();
}

std::string serial_data_payload_to_json(const SerialDataPayload& payload) {
  // The 64 covers 36 characters of keys, quotes and punctuation plus at most 20 digits of `ts`;
  // escapes in the texts come on top.
  return json_text(payload, JsonStyle::Compact, 0,
                   payload.port.size() + payload.data.size() + payload.hex.size() + 64);
}

}  // namespace vellox::records
