#include "ws_server/outgoing_queue.hpp"

namespace vellox::ws_server {

bool OutgoingQueue::try_put(Frame frame) {
  if (closed_ || frames_.size() >= kOutgoingQueueCapacity) return false;
  // An empty queue takes any frame, so that one large batch after a stall still goes out.
  if (!frames_.empty() && bytes_ + frame->size() > kOutgoingQueueByteCapacity) return false;
  bytes_ += frame->size();
  frames_.push_back(std::move(frame));
  if (on_put_) on_put_();
  return true;
}

std::optional<Frame> OutgoingQueue::take() {
  if (frames_.empty()) return std::nullopt;
  Frame frame = std::move(frames_.front());
  frames_.pop_front();
  bytes_ -= frame->size();
  return frame;
}

}  // namespace vellox::ws_server
