#pragma once
// The scripting WebSocket server's status: the `get_ws_status` answer. A plain
// value. Writers are pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "records/json_writer.hpp"

namespace vellox::records {

struct WsStatus {
  // "bind_error": while the latest start failed to bind (and was not moved
  // or stopped since), that failure's display text; left out otherwise.
  std::optional<std::string> bind_error{};
  uint64_t client_count = 0;  // "client_count"
  uint32_t port = 0;          // the port it listens on, or tries to

  friend bool operator==(const WsStatus&, const WsStatus&) = default;
};

// Writes `bind_error` (when present), `client_count`, `port`, in that order.
void write_json(JsonWriter& writer, const WsStatus& status);

[[nodiscard]] std::string ws_status_to_json(const WsStatus& status);

}  // namespace vellox::records
