/*
 * Starts the background work when the application is ready and stops the serial sessions when it
 * finally exits.
 */
#include "app/lifecycle.hpp"

#include "notice/program_file.hpp"
#include "serial/lifecycle.hpp"
#include "shell/program_path.hpp"
#include "ws_server/lifecycle.hpp"

namespace vellox::app {

void setup_hook(core::AppHandle& app, AppState reconnect_copy, AppState server_copy) {
  if (!shell::program_path().empty()) notice::remove_stale_staged_programs(shell::program_path());
  serial::start_reconnect_task(app, std::move(reconnect_copy));
  // Read before the call because `server_copy` is moved in the same argument list, whose
  // evaluation order is not fixed.
  const uint16_t port = server_copy.ws_port->load();
  ws_server::start_server(app, std::move(server_copy), port);
}

void RunEventHandler::operator()(RunEvent event) const {
  if (event != RunEvent::Exit) return;
  serial::stop_all_sessions(*sessions_);
}

}  // namespace vellox::app
