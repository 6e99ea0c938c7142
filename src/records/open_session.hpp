#pragma once
// A session the program holds, as a page that starts while it holds it (a
// reload, a second page) takes it in: an element of the `get_open_sessions`
// answer. A plain value. Writers are pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/json_writer.hpp"

namespace vellox::records {

struct OpenSession {
  std::string port_name;     // "portName": the session key
  uint32_t baud_rate = 0;    // "baudRate"
  uint8_t data_bits = 8;     // "dataBits"
  std::string parity;        // as the session was opened with it
  uint8_t stop_bits = 1;     // "stopBits"
  std::string flow_control;  // "flowControl"
  // "relFolderPath": the vault folder it records into, relative to the vault;
  // none (written as null) while it records nowhere in the vault.
  std::optional<std::string> rel_folder_path{};
  std::string status = "connected";  // or "waiting": a lost USB port reopened when it comes back

  friend bool operator==(const OpenSession&, const OpenSession&) = default;
};

// Writes the eight keys in the order of their names.
void write_json(JsonWriter& writer, const OpenSession& session);

// The `get_open_sessions` answer ("[]" when none).
[[nodiscard]] std::string open_session_list_to_json(const std::vector<OpenSession>& sessions);

}  // namespace vellox::records
