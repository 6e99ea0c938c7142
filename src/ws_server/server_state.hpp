#pragma once
// The shared state of the WebSocket server beside the serial sessions it
// serves: the client count and the clients' seats, the running server's
// shutdown slot, the port and the bind failure of the latest start.
// Copies share every part; ws_shutdown is never held together with another
// lock of this state.

#include <atomic>
#include <cstdint>
#include <memory>

#include "serial/serial_state.hpp"
#include "ws_server/bind_failure.hpp"
#include "ws_server/client_seats.hpp"
#include "ws_server/shutdown_slot.hpp"

namespace vellox::ws_server {

inline constexpr uint16_t kDefaultWsPort = 7825;

struct ServerState : serial::SerialState {
  std::shared_ptr<std::atomic<uint64_t>> ws_client_count;
  std::shared_ptr<ClientSeats> ws_client_seats;
  std::shared_ptr<ShutdownSlot> ws_shutdown;
  std::shared_ptr<std::atomic<uint16_t>> ws_port;
  std::shared_ptr<LastBindFailure> ws_bind_failure;

  // A fresh state: fresh serial sessions, 0 clients, every seat free, no server, port 7825.
  [[nodiscard]] static ServerState create() {
    return ServerState{
        serial::SerialState::create(),
        std::make_shared<std::atomic<uint64_t>>(0),
        std::make_shared<ClientSeats>(),
        std::make_shared<ShutdownSlot>(),
        std::make_shared<std::atomic<uint16_t>>(kDefaultWsPort),
        std::make_shared<LastBindFailure>(),
    };
  }
};

}  // namespace vellox::ws_server
