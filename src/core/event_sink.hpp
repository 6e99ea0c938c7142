#pragma once
// Where native events go: every window of the running application (the desktop
// windows or the bridge's event sockets). Thread-safe: any thread may emit.

#include <string>
#include <string_view>

namespace vellox::core {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Sends event `name` with `payload_json` (compact JSON text) to every window.
  virtual void emit(std::string_view name, std::string payload_json) = 0;
};

}  // namespace vellox::core
