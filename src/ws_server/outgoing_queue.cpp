#include "ws_server/outgoing_queue.hpp"

namespace vellox::ws_server {

bool OutgoingQueue::try_put(std::string frame) {
  if (closed_ || frames_.size() >= kOutgoingQueueCapacity) return false;
  frames_.push_back(std::move(frame));
  if (on_put_) on_put_();
  return true;
}

std::optional<std::string> OutgoingQueue::take() {
  if (frames_.empty()) return std::nullopt;
  std::string frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

}  // namespace vellox::ws_server
