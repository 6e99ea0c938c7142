#pragma once
// The stop signal of the running WebSocket server, as the application state holds it.
// (Placeholder shape: the WebSocket subsystem fills it in.)

#include <memory>
#include <mutex>

namespace vellox::ws_server {

class StopSender;

struct ShutdownSlot {
  std::mutex mutex;                    // never held with another lock of the application state
  std::shared_ptr<StopSender> sender;  // guarded by mutex; empty until the server starts
};

}  // namespace vellox::ws_server
