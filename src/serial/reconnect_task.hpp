#pragma once
// The task that brings lost USB ports back: 500 ms after start and after
// each pass it looks for every parked port's device (by USB identity, under
// any name) and reopens it under its old key, with its old settings and
// recording, announcing "serial-reconnected". A port that close_port forgot
// during a pass is not reopened. Runs on the application's shared runtime
// for the life of the process; a pass occupies one worker while it opens.

#include <chrono>
#include <functional>
#include <memory>

#include "core/app_handle.hpp"
#include "serial/port_lister.hpp"
#include "serial/serial_state.hpp"

namespace vellox::serial {

inline constexpr std::chrono::milliseconds kReconnectPause{500};

// Starts the task; `lister` gives the lister of each pass. `app` must outlive
// the runtime's last run of the task.
void start_hotplug_reconnect_task(core::AppHandle& app, SerialState state,
                                  std::function<std::shared_ptr<PortLister>()> lister);

// One pass over the parked ports (exposed for the task's tests).
void run_reconnect_pass(core::AppHandle& app, const SerialState& state, PortLister& lister);

}  // namespace vellox::serial
