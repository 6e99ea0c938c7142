#include "ws_server/lifecycle.hpp"

namespace vellox::ws_server {

void start_server(core::AppHandle& /*app*/, core::AppState /*state*/, uint16_t /*port*/) {}

}  // namespace vellox::ws_server
