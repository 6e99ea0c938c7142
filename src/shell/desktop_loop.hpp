#pragma once
// The desktop front-end's event-loop thread is the GTK main loop: a task
// posted to it from any thread runs there.

#include <functional>

namespace vellox::shell::desktop {

// Runs `task` on the main loop, after what is queued there. Any thread.
void post_to_main(std::function<void()> task);

}  // namespace vellox::shell::desktop
