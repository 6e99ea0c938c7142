#pragma once
// Start-up and exit hooks of the serial sessions.

#include "core/app_handle.hpp"
#include "serial/serial_state.hpp"

namespace vellox::serial {

// Starts the task that reopens lost USB ports every 500 ms on the shared runtime. Never joined.
void start_reconnect_task(core::AppHandle& app, SerialState state);

// At the final exit: empties the open-ports map and tells every reader thread to stop.
void stop_all_sessions(PortSessions& sessions);

}  // namespace vellox::serial
