#pragma once
// Starting, moving, stopping and reporting the local WebSocket server. Called
// on the event-loop thread; none of them waits for the listener.

#include <cstdint>
#include <string>

#include "core/app_handle.hpp"
#include "ws_server/server_state.hpp"

namespace vellox::ws_server {

// Creates the stop channel, stores its sender in `state.ws_shutdown` (dropping
// one found there, which stops its loop) and starts the accept loop on `port`
// on the shared runtime. Returns before the port is bound. `app` outlives the server.
void start_server(core::AppHandle& app, ServerState state, uint16_t port);

// Signals the running listener to stop, stores `port` in `state.ws_port` and
// starts a new listener there. A bind failure is reported by "ws-bind-error" only.
void set_ws_port(core::AppHandle& app, ServerState state, uint16_t port);

// Signals the running listener to stop; connected clients stay; `ws_port` keeps its value.
void stop_ws_server(ServerState& state);

// The status record (records/ws_status.hpp): {"client_count":N,"port":P},
// with "bind_error" first while the latest start failed to bind.
[[nodiscard]] std::string get_ws_status(const ServerState& state);

}  // namespace vellox::ws_server
