#pragma once
// One received chunk as it travels to the windows ("serial-data" event) and
// to the WebSocket clients (the serial broadcast channel). A plain value.

#include <cstdint>
#include <string>

#include "records/json_writer.hpp"

namespace vellox::records {

struct SerialDataPayload {
  std::string port;  // session key
  std::string data;  // the bytes decoded as UTF-8, invalid sequences replaced (utf8_lossy.hpp)
  std::string hex;   // "0D 0A": two upper-case digits per byte, single spaces (hex_text.hpp)
  uint64_t ts = 0;   // milliseconds since the Unix epoch (timestamp.hpp)

  friend bool operator==(const SerialDataPayload&, const SerialDataPayload&) = default;
};

// Writes the object `port`, `data`, `hex`, `ts`, keys in that order.
void write_json(JsonWriter& writer, const SerialDataPayload& payload);

// The compact form: the "serial-data" event payload.
[[nodiscard]] std::string serial_data_payload_to_json(const SerialDataPayload& payload);

}  // namespace vellox::records
