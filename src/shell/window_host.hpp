#pragma once
// What the shell core needs of a front-end (the desktop window or the
// browser bridge): its event loop, its windows, and event delivery.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/event_sink.hpp"
#include "core/result.hpp"
#include "shell/facility_table.hpp"

namespace vellox::shell {

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Runs `task` on the event-loop thread, after what is queued there. Any thread.
  virtual void post(std::function<void()> task) = 0;
  // Sends {"event": name, "payload": payload} to window `label`, or to every
  // window when `label` is empty. Any thread.
  virtual void deliver(std::string_view label, std::string_view name,
                       const std::string& payload_json) = 0;
  // Sends display data to every window, in the form each one's transport
  // takes; a window that falls behind may drop it. Any thread.
  virtual void deliver_display_data(std::string_view name, const core::DisplayData& data) = 0;
  // Event-loop thread.
  virtual Result<> create_window(const WindowRequest& request) = 0;
  virtual Result<> close_window(std::string_view label) = 0;
  [[nodiscard]] virtual std::vector<std::string> window_labels() const = 0;
};

}  // namespace vellox::shell
