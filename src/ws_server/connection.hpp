#pragma once
// One client of the WebSocket server, from the opening handshake to its end.
// Runs on its own strand of the shared runtime and is never awaited; it keeps
// itself alive while an operation is pending.

#include <boost/asio/ip/tcp.hpp>

#include "core/app_handle.hpp"
#include "ws_server/handshake_limits.hpp"
#include "ws_server/server_state.hpp"

namespace vellox::ws_server {

// Serves the accepted `socket` (whose executor is a strand of the runtime):
// the handshake (403 for a foreign page's Origin) within kHandshakeDeadline,
// holding `handshake` until it ends either way; then the client count and its
// event, the welcome, requests, and one data batch per subscribed port every
// 33 ms. `app` outlives the connection.
void start_connection(boost::asio::ip::tcp::socket socket, HandshakeSlot handshake,
                      core::AppHandle& app, ServerState state);

}  // namespace vellox::ws_server
