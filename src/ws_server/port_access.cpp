/*
 * Works on the open-ports map under its mutex. The names are copied out, so a caller can use them
 * after the lock is released, though a port may have closed by then.
 */
#include "ws_server/port_access.hpp"

#include <fmt/format.h>

#include <mutex>

namespace vellox::ws_server {

std::vector<std::string> open_ports(core::AppState& state) {
  std::lock_guard lock(state.port_sessions->mutex);
  std::vector<std::string> names;
  names.reserve(state.port_sessions->sessions.size());
  for (const auto& [name, session] : state.port_sessions->sessions) names.push_back(name);
  return names;
}

Result<> write_to_port(core::AppState& state, const std::string& port,
                       std::span<const uint8_t> /*bytes*/) {
  std::lock_guard lock(state.port_sessions->mutex);
  return Error{fmt::format("Port {} is not open", port)};
}

}  // namespace vellox::ws_server
