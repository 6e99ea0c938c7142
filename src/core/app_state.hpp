#pragma once
// The application-wide native state of the serial sessions and the WebSocket
// server: six separately shared parts, each with its own lock or atomic.
// Copies share every part. Lock order: port_sessions, then a session's port
// handle, then its log folder; disconnected_ports only right after
// port_sessions, never with a session's locks (serial/port_session.hpp);
// ws_shutdown is never held together with another lock of this state.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/broadcast_channel.hpp"
#include "records/serial_data_payload.hpp"
#include "serial/port_session.hpp"
#include "ws_server/shutdown_slot.hpp"

namespace vellox::core {

inline constexpr std::size_t kSerialBroadcastCapacity = 512;
inline constexpr uint16_t kDefaultWsPort = 7825;

struct AppState {
  std::shared_ptr<serial::PortSessions> port_sessions;
  std::shared_ptr<serial::DisconnectedPorts> disconnected_ports;
  std::shared_ptr<BroadcastChannel<records::SerialDataPayload>> serial_broadcast;
  std::shared_ptr<std::atomic<uint64_t>> ws_client_count;
  std::shared_ptr<ws_server::ShutdownSlot> ws_shutdown;
  std::shared_ptr<std::atomic<uint16_t>> ws_port;

  // A fresh state: no sessions, no lost ports, no receiver, 0 clients, no server, port 7825.
  [[nodiscard]] static AppState create() {
    return AppState{
        std::make_shared<serial::PortSessions>(),
        std::make_shared<serial::DisconnectedPorts>(),
        BroadcastChannel<records::SerialDataPayload>::create(kSerialBroadcastCapacity),
        std::make_shared<std::atomic<uint64_t>>(0),
        std::make_shared<ws_server::ShutdownSlot>(),
        std::make_shared<std::atomic<uint16_t>>(kDefaultWsPort),
    };
  }
};

}  // namespace vellox::core
