#pragma once
// The metadata of one recorded session, stored indented as the session
// folder's `metadata.json`. A plain value. Readers and writers are pure
// functions; any thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "records/json_writer.hpp"

namespace vellox::records {

struct SessionMetadata {
  std::string id;
  std::string name;
  std::string port_name;                   // "portName"
  std::optional<std::string> device_id{};  // "deviceId"
  uint32_t baud_rate = 0;                  // "baudRate"
  uint8_t data_bits = 0;                   // "dataBits"
  std::string parity;
  uint8_t stop_bits = 0;              // "stopBits"
  int64_t started_at = 0;             // "startedAt", ms since the Unix epoch
  std::optional<int64_t> ended_at{};  // "endedAt"
  uint64_t line_count = 0;            // "lineCount"
  uint64_t byte_count = 0;            // "byteCount"

  friend bool operator==(const SessionMetadata&, const SessionMetadata&) = default;
};

// Writes all twelve keys in declaration order, null for an absent
// `deviceId` or `endedAt`.
void write_json(JsonWriter& writer, const SessionMetadata& metadata);

// The indented form, the content of `metadata.json` (no final line end).
[[nodiscard]] std::string session_metadata_to_json_pretty(const SessionMetadata& metadata);
[[nodiscard]] std::string session_metadata_to_json(const SessionMetadata& metadata);

// Reads the whole text of a `metadata.json` leniently; failures carry the
// position suffix.
[[nodiscard]] Result<SessionMetadata> session_metadata_from_json(std::string_view text);
// Reads a parsed value leniently; failures carry no position.
[[nodiscard]] Result<SessionMetadata> session_metadata_from_value(const nlohmann::json& value);

}  // namespace vellox::records
