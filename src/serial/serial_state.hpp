#pragma once
// The shared state of the serial sessions: separately shared parts, each with
// its own lock. Copies share every part. Lock order (serial/port_session.hpp):
// port_sessions, then disconnected_ports or a session's log folder; a
// session's port handle, then its log folder; port_sessions never across file
// or device work; port_writers' lock is never held with another.

#include <memory>

#include "core/broadcast_channel.hpp"
#include "records/serial_data_payload.hpp"
#include "serial/port_session.hpp"
#include "serial/port_writers.hpp"
#include "serial/step_holds.hpp"

namespace vellox::serial {

inline constexpr std::size_t kSerialBroadcastCapacity = 512;

struct SerialState {
  std::shared_ptr<PortSessions> port_sessions;
  std::shared_ptr<DisconnectedPorts> disconnected_ports;
  std::shared_ptr<core::BroadcastChannel<records::SerialDataPayload>> serial_broadcast;
  // Where the work of a session's commands runs: writes, breaks, resets.
  std::shared_ptr<PortWriters> port_writers;
  // Where the ordering tests hold a reset or a save; nothing is held otherwise.
  std::shared_ptr<StepHolds> step_holds;

  // A fresh state: no sessions, no lost ports, no receiver, no job waiting, no step held.
  [[nodiscard]] static SerialState create() {
    return SerialState{
        std::make_shared<PortSessions>(),
        std::make_shared<DisconnectedPorts>(),
        core::BroadcastChannel<records::SerialDataPayload>::create(kSerialBroadcastCapacity),
        PortWriters::create(),
        std::make_shared<StepHolds>(),
    };
  }
};

}  // namespace vellox::serial
