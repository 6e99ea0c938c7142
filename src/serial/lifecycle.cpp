#include "serial/lifecycle.hpp"

namespace vellox::serial {

void start_reconnect_task(core::AppHandle& /*app*/, core::AppState /*state*/) {}

void stop_all_sessions(PortSessions& sessions) {
  std::lock_guard lock(sessions.mutex);
  sessions.sessions.clear();
}

}  // namespace vellox::serial
