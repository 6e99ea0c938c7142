#pragma once
// What the WebSocket server uses of the open serial sessions: their names, and
// writes that add no log line and emit no event. Both lock the open-ports map
// (and a write the session's port handle after it), so they may wait for the
// port commands. Thread-safe.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/app_state.hpp"
#include "core/result.hpp"

namespace vellox::ws_server {

// The session keys of the open ports, in no particular order.
[[nodiscard]] std::vector<std::string> open_ports(core::AppState& state);

// Writes all of `bytes` to the open port `port`. Fails with "Port {} is not
// open" or the write error's display text.
[[nodiscard]] Result<> write_to_port(core::AppState& state, const std::string& port,
                                     std::span<const uint8_t> bytes);

}  // namespace vellox::ws_server
