#include "shell/desktop_loop.hpp"

#include <glib.h>

#include <memory>

namespace vellox::shell::desktop {

void post_to_main(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  // The loop owns the task until it has run; the callback takes it back.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
        (*task)();
        return G_SOURCE_REMOVE;
      },
      owned.release(), nullptr);
}

}  // namespace vellox::shell::desktop
