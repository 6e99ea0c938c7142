#pragma once
// One client of the WebSocket server, from the opening handshake to its end.
// Runs on its own strand of the shared runtime and is never awaited; it keeps
// itself alive while an operation is pending.

#include <boost/asio/ip/tcp.hpp>

#include "core/app_handle.hpp"
#include "core/connection_room.hpp"
#include "ws_server/handshake_limits.hpp"
#include "ws_server/server_state.hpp"

namespace vellox::ws_server {

// Serves the accepted `socket` (whose executor is a strand of the runtime):
// the handshake (403 for a foreign page's Origin, 503 when every client seat
// is taken, see client_seats.hpp) within kHandshakeDeadline, holding a place in
// `handshakes` until it ends either way (closed early when the place is needed
// for a newcomer); then the client count and its event, the welcome,
// requests, and one data batch per subscribed port every 33 ms. A send's write
// runs on the port's writer; the connection reads its next request once the
// write has ended. Takes the place before it returns. `app` outlives the
// connection.
void start_connection(boost::asio::ip::tcp::socket socket, core::ConnectionRoom& handshakes,
                      core::AppHandle& app, ServerState state);

}  // namespace vellox::ws_server
