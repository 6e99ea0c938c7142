#pragma once
// What an accept loop does after a failed accept. When the process is out of
// file descriptors (or buffers), the listener stays readable, so retrying at
// once would spin: the loop pauses briefly instead and tries again, and the
// condition is written to standard error at most once a second.

#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstdint>
#include <string_view>

namespace vellox::core {

// How long an accept loop waits after running out of descriptors.
inline constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// Out of descriptors or kernel memory: a pause may cure it.
[[nodiscard]] bool is_resource_shortage(const boost::system::error_code& ec);

// Writes "<prefix>accept error: <message>" at most once a second, counting the
// failures it kept quiet about.
class AcceptErrorLog {
 public:
  explicit AcceptErrorLog(std::string_view prefix) : prefix_(prefix) {}
  void report(const boost::system::error_code& ec);

 private:
  std::string_view prefix_;
  std::chrono::steady_clock::time_point last_{};
  uint64_t quiet_ = 0;
  bool written_ = false;
};

}  // namespace vellox::core
