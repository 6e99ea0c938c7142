#pragma once
// The browser bridge front-end: an HTTP and WebSocket server on 127.0.0.1 that
// serves the asset table and carries page calls (POST /ipc/<command>) and
// events (GET /events, one WebSocket per window). Only requests carrying the
// per-launch token, from this server's own origin and host, are admitted.
// The calling thread runs the event loop, on which every call is handled;
// sockets run on the application's runtime.

#include <cstdint>
#include <functional>

#include "shell/application.hpp"

namespace vellox::shell {

struct BridgeOptions {
  uint16_t port = 0;  // 0: any free port
};

// Binds, writes "http://127.0.0.1:<port>/?token=<token>" as the first line on
// standard output, runs the setup hook, then serves until SIGINT or SIGTERM;
// `on_exit` runs on the event-loop thread when the loop ends, and the process
// ends with status 0. A port that cannot be bound ends it with status 1.
[[noreturn]] void run_bridge(Application& app, BridgeOptions options,
                             const std::function<void()>& on_exit);

}  // namespace vellox::shell
