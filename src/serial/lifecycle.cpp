#include "serial/lifecycle.hpp"

#include "serial/port_lister.hpp"
#include "serial/reconnect_task.hpp"

namespace vellox::serial {

void start_reconnect_task(core::AppHandle& app, SerialState state) {
  // Builds the program's lister now, so that VELLOX_EXTRA_PORTS is read at start.
  [[maybe_unused]] auto lister = current_port_lister();
  start_hotplug_reconnect_task(app, std::move(state), current_port_lister);
}

void stop_all_sessions(PortSessions& sessions) {
  std::unordered_map<std::string, std::shared_ptr<PortSession>> closed;  // dropped after the unlock
  std::lock_guard lock(sessions.mutex);
  closed.swap(sessions.sessions);
  for (auto& [key, session] : closed) session->stop_signal.send();
}

}  // namespace vellox::serial
