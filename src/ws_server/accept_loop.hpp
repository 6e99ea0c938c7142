#pragma once
// The listening task of the WebSocket server.

#include <cstdint>

#include "core/app_handle.hpp"
#include "ws_server/server_state.hpp"
#include "ws_server/stop_channel.hpp"

namespace vellox::ws_server {

// Starts the accept loop on the shared runtime and returns at once. The loop
// binds 127.0.0.1:`port` and serves each accepted client with a connection of
// its own until `stop` stops; then it closes the listener (connections stay).
// While kMaxHandshakes of its connections are in their handshake, a newcomer
// closes the oldest of them; open clients are never closed for it.
// A failed bind writes "[ws] failed to bind on port {}: {}" to standard error,
// emits "ws-bind-error" {error, port} and ends. When an earlier loop of this
// process still holds the port but has been told to stop, the bind waits for
// it to close, so moving the server to the port it already uses succeeds.
// `app` outlives the loop.
void spawn_accept_loop(core::AppHandle& app, ServerState state, StopReceiver stop, uint16_t port);

}  // namespace vellox::ws_server
