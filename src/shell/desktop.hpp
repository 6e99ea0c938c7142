#pragma once
// The desktop front-end: GTK 3 and WebKitGTK 4.1. The calling thread runs the
// GTK main loop, which is the event-loop thread: page calls arrive there
// through a script message handler and are handled there. One window per
// label; pages come from the asset table under the vellox:// scheme, so their
// origin is stable and local storage persists in one shared web context.

#include <functional>

#include "shell/application.hpp"

namespace vellox::shell {

// Opens the configured windows, runs the setup hook, then runs the main loop
// until the last window has closed; `on_exit` runs when the loop ends and the
// process ends with status 0. Without a display it ends with status 1 and
// says how to start the browser bridge instead.
[[noreturn]] void run_desktop(Application& app, const std::function<void()>& on_exit);

}  // namespace vellox::shell
