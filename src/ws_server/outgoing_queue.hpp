#pragma once
// The outgoing frames of one connection: a bounded first-in, first-out queue
// of text frames with 64 places. A put never waits: when every place is taken,
// or the queue is closed, the frame is dropped. Not thread-safe: the
// connection's strand owns it.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace vellox::ws_server {

inline constexpr std::size_t kOutgoingQueueCapacity = 64;

class OutgoingQueue {
 public:
  // `on_put` runs after each frame that was taken in (the writer's wake-up).
  explicit OutgoingQueue(std::function<void()> on_put) : on_put_(std::move(on_put)) {}

  // False when the frame was dropped (queue full or closed).
  bool try_put(std::string frame);
  // The oldest frame, if any.
  [[nodiscard]] std::optional<std::string> take();
  // No further put succeeds; frames already queued can still be taken.
  void close() { closed_ = true; }
  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] std::size_t size() const { return frames_.size(); }

 private:
  std::function<void()> on_put_;
  std::deque<std::string> frames_;
  bool closed_ = false;
};

}  // namespace vellox::ws_server
