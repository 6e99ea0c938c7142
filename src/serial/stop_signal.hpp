#pragma once
// The stop channel of a reader thread: the session holds the sender, the
// reader the receiver. The reader stops once a stop was sent or the sender is
// gone (the session was dropped). Sending never waits. Thread-safe.

#include <atomic>
#include <memory>
#include <utility>

namespace vellox::serial {

class StopReceiver {
 public:
  // True once a stop was sent or the sender was dropped.
  [[nodiscard]] bool stop_requested() const { return state_->load(std::memory_order_acquire); }

 private:
  friend std::pair<class StopSender, StopReceiver> make_stop_channel();
  explicit StopReceiver(std::shared_ptr<std::atomic<bool>> state) : state_(std::move(state)) {}
  std::shared_ptr<std::atomic<bool>> state_;
};

class StopSender {
 public:
  StopSender(StopSender&&) noexcept = default;
  StopSender& operator=(StopSender&& other) noexcept {
    if (this != &other) {
      send();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  StopSender(const StopSender&) = delete;
  StopSender& operator=(const StopSender&) = delete;
  ~StopSender() { send(); }

  void send() const {
    if (state_) state_->store(true, std::memory_order_release);
  }

 private:
  friend std::pair<StopSender, StopReceiver> make_stop_channel();
  explicit StopSender(std::shared_ptr<std::atomic<bool>> state) : state_(std::move(state)) {}
  std::shared_ptr<std::atomic<bool>> state_;
};

[[nodiscard]] inline std::pair<StopSender, StopReceiver> make_stop_channel() {
  auto state = std::make_shared<std::atomic<bool>>(false);
  return {StopSender(state), StopReceiver(state)};
}

}  // namespace vellox::serial
