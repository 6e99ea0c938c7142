#pragma once
// A session the program holds, as a page takes it in when it starts while the
// program holds it (a reload, a second page) or hears it opened elsewhere: an
// element of the `get_open_sessions` answer and the "session-opened" event's
// payload. A plain value. Writers are pure functions; any thread.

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
  // "lastRelFolderPath": the vault folder it recorded into last, kept when it
  // stops recording (what a page offers to resume); none (null) when it never
  // recorded in the vault.
  std::optional<std::string> last_rel_folder_path{};
  std::string status = "connected";  // or "waiting": a lost USB port reopened when it comes back
  // "openingId": the opening it belongs to, kept through a reset and a
  // reconnect; a port closed and opened again is a new opening. Openings are
  // numbered in the order the ports were opened.
  uint64_t opening_id = 0;
  uint64_t opened_at = 0;  // "openedAt": when the opening began, ms since the Unix epoch

  friend bool operator==(const OpenSession&, const OpenSession&) = default;
};

// Writes the eleven keys in the order of their names.
void write_json(JsonWriter& writer, const OpenSession& session);

// One session alone, as "session-opened" carries it.
[[nodiscard]] std::string open_session_to_json(const OpenSession& session);

// The `get_open_sessions` answer ("[]" when none).
[[nodiscard]] std::string open_session_list_to_json(const std::vector<OpenSession>& sessions);

}  // namespace vellox::records
