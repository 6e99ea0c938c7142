#pragma once
// Where native events go: every window of the running application (the desktop
// windows or the bridge's event sockets). Thread-safe: any thread may emit.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vellox::core {

// One piece of display data (a received chunk) in the two forms a window may
// take, and what a window that drops it tells its page.
struct DisplayData {
  std::string payload_json;  // the event's record, for every client
  std::string bytes_json;    // the same data in the cheaper form our own pages' transports carry
  std::string port;          // whose data it is
  uint64_t bytes = 0;        // how many received bytes it holds
  uint64_t ts = 0;           // its stamp
};

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Sends event `name` with `payload_json` (compact JSON text) to every window.
  virtual void emit(std::string_view name, std::string payload_json) = 0;
  // The same for display data (received chunks): a window that falls behind
  // may drop the oldest of it, and its page is told how much it missed. A sink
  // without such windows sends the record as any event.
  virtual void emit_display_data(std::string_view name, DisplayData data) {
    emit(name, std::move(data.payload_json));
  }
};

}  // namespace vellox::core
