#pragma once
// The bounds on clients that have connected but not finished the opening
// handshake: a client that never finishes is closed at the deadline, and
// while the cap is reached the listener accepts no more (they wait in the
// system's backlog, holding no descriptor of this process). Thread-safe.

#include <atomic>
#include <chrono>
#include <memory>

namespace vellox::ws_server {

// Reading the request and answering it; a local script needs milliseconds.
inline constexpr auto kHandshakeDeadline = std::chrono::seconds(10);
// Handshakes in progress at once, per listener.
inline constexpr int kMaxHandshakes = 64;

// Counts one connection as handshaking from its acceptance until release()
// or its destruction, whichever comes first.
class HandshakeSlot {
 public:
  explicit HandshakeSlot(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) {
    if (count_) ++*count_;
  }
  HandshakeSlot(HandshakeSlot&& other) noexcept = default;
  HandshakeSlot& operator=(HandshakeSlot&&) = delete;
  HandshakeSlot(const HandshakeSlot&) = delete;
  HandshakeSlot& operator=(const HandshakeSlot&) = delete;
  ~HandshakeSlot() { release(); }

  void release() {
    if (count_) --*count_;
    count_.reset();
  }

 private:
  std::shared_ptr<std::atomic<int>> count_;
};

}  // namespace vellox::ws_server
