#pragma once
// The stop signal of the running WebSocket server, as the application state
// holds it: at most one sender of the current stop channel.

#include <memory>
#include <mutex>

#include "ws_server/stop_channel.hpp"

namespace vellox::ws_server {

struct ShutdownSlot {
  std::mutex mutex;                    // never held with another lock of the application state
  std::shared_ptr<StopSender> sender;  // guarded by mutex; empty until the server starts
};

}  // namespace vellox::ws_server
