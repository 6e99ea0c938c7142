#pragma once
// The two hooks the shell calls around its event loop: the setup hook (once,
// on the event-loop thread, when the application is ready) and the run-event
// handler (for every run event; it acts on the final exit only).

#include <memory>

#include "app/app_state.hpp"
#include "core/app_handle.hpp"

namespace vellox::app {

// Removes what killed update downloads left beside the program, then starts
// the reconnect task with `reconnect_copy` and the WebSocket server with
// `server_copy` on the port held in the state. Waits for neither.
void setup_hook(core::AppHandle& app, AppState reconnect_copy, AppState server_copy);

enum class RunEvent { Ready, ExitRequested, WindowEvent, Exit };

// Owns one reference to the open-ports map; at RunEvent::Exit it stops and
// releases every session. Never refuses an exit.
class RunEventHandler {
 public:
  explicit RunEventHandler(std::shared_ptr<serial::PortSessions> sessions)
      : sessions_(std::move(sessions)) {}
  void operator()(RunEvent event) const;

 private:
  std::shared_ptr<serial::PortSessions> sessions_;
};

}  // namespace vellox::app
