#pragma once
// Which handshake origins the WebSocket server admits. A page in the user's
// browser names its origin in the `Origin` header; only pages served from this
// machine's loopback names may talk to the server, so that a foreign web page
// cannot read the ports or write to the user's devices. Tools that send no
// Origin are not affected. Pure; any thread.

#include <string_view>

namespace vellox::ws_server {

// True for "http" or "https" on localhost, 127.0.0.1 or [::1], with or without
// a port; false for anything else, "null" included.
[[nodiscard]] bool is_loopback_origin(std::string_view origin);

}  // namespace vellox::ws_server
