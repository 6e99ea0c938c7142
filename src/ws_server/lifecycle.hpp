#pragma once
// Start-up of the local WebSocket server.

#include <cstdint>

#include "core/app_handle.hpp"
#include "core/app_state.hpp"

namespace vellox::ws_server {

// Creates the stop channel, stores its sender in `state.ws_shutdown`, and starts
// the accept loop on `port` on the shared runtime. Returns before the port is bound.
void start_server(core::AppHandle& app, core::AppState state, uint16_t port);

}  // namespace vellox::ws_server
