#pragma once
// Which bridge requests are served: judged by the request's header alone,
// before any body is read, by the rules of BridgeRequestCheck (bridge_request_check.hpp).
// Pure functions; any thread.

#include <cstddef>
#include <optional>

#include "shell/bridge_http.hpp"
#include "shell/bridge_request_check.hpp"

namespace vellox::shell::bridge {

// The refusal of a call (POST /ipc/…) or an asset request; none when admitted.
[[nodiscard]] std::optional<Response> admission(const BridgeRequestCheck& rules,
                                                const Request& req);

// The refusal of a WebSocket upgrade: anything but /events, or without our
// token in its query, host or origin; none when admitted.
[[nodiscard]] std::optional<Response> event_socket_admission(const BridgeRequestCheck& rules,
                                                             const Request& req);

// The answer to a call whose body exceeds `limit` bytes.
[[nodiscard]] Response too_large(const Request& req, std::size_t limit);

}  // namespace vellox::shell::bridge
