#pragma once
// The outgoing frames of one connection: a bounded first-in, first-out queue
// of text frames with 64 places that also holds at most 16 MiB of frames. A
// put never waits: when every place is taken, when the frame would go beyond
// the byte bound of a queue that is not empty, or when the queue is closed,
// the frame is dropped. Frames are shared, so that one data frame can wait in
// many connections' queues at once. Not thread-safe: the connection's strand
// owns it.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vellox::ws_server {

using Frame = std::shared_ptr<const std::string>;

inline constexpr std::size_t kOutgoingQueueCapacity = 64;
// About a second of four busy ports' data: a client that reads as fast as the
// data comes loses nothing across a short stall of the machine, while one
// that stops reading holds at most this much.
inline constexpr std::size_t kOutgoingQueueByteCapacity = 16 * 1024 * 1024;

class OutgoingQueue {
 public:
  // `on_put` runs after each frame that was taken in (the writer's wake-up).
  explicit OutgoingQueue(std::function<void()> on_put) : on_put_(std::move(on_put)) {}

  // False when the frame was dropped (queue full or closed).
  bool try_put(Frame frame);
  bool try_put(std::string frame) {
    return try_put(std::make_shared<const std::string>(std::move(frame)));
  }
  // The oldest frame, if any.
  [[nodiscard]] std::optional<Frame> take();
  // No further put succeeds; frames already queued can still be taken.
  void close() { closed_ = true; }
  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] std::size_t size() const { return frames_.size(); }
  [[nodiscard]] std::size_t bytes() const { return bytes_; }

 private:
  std::function<void()> on_put_;
  std::deque<Frame> frames_;
  std::size_t bytes_ = 0;
  bool closed_ = false;
};

}  // namespace vellox::ws_server
