#pragma once
// Where native events go: every window of the running application (the desktop
// windows or the bridge's event sockets). Thread-safe: any thread may emit.

#include <string>
#include <string_view>
#include <utility>

namespace vellox::core {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Sends event `name` with `payload_json` (compact JSON text) to every window.
  virtual void emit(std::string_view name, std::string payload_json) = 0;
  // The same for display data (received chunks): a window that falls behind
  // may drop the oldest of it, and its page is told how much it missed. A sink
  // without such windows treats it as any event.
  virtual void emit_display_data(std::string_view name, std::string payload_json) {
    emit(name, std::move(payload_json));
  }
};

}  // namespace vellox::core
