#pragma once
// The application-wide native state: the serial sessions and the WebSocket
// server, each part owned by its subsystem (serial/serial_state.hpp,
// ws_server/server_state.hpp). Copies share every part.

#include "ws_server/server_state.hpp"

namespace vellox::app {

using serial::kSerialBroadcastCapacity;
using ws_server::kDefaultWsPort;

struct AppState : ws_server::ServerState {
  // A fresh state: no sessions, no lost ports, no receiver, 0 clients, no server, port 7825.
  [[nodiscard]] static AppState create() { return AppState{ws_server::ServerState::create()}; }
};

}  // namespace vellox::app
