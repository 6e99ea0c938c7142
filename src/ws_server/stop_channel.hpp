#pragma once
// The stop channel of one run of the WebSocket server: a broadcast of unit
// signals with capacity 1, with one sender and one receiver. The receiver
// counts as stopped once a signal was sent or the sender was dropped.
// Thread-safe: the sender lives in the application state's shutdown slot (main
// thread), the receiver in one accept loop (runtime threads).

#include <functional>
#include <memory>
#include <mutex>

namespace vellox::ws_server {

// What the two ends share.
class StopState {
 public:
  [[nodiscard]] bool stopped() const;
  // Stops the channel; runs the receiver's callback, if any, once. Returns
  // whether a receiver was there to see it.
  bool stop();
  // Calls `callback` once when the channel stops, at once (on this thread)
  // when it has stopped already. `callback` must not block.
  void on_stop(std::function<void()> callback);
  void drop_receiver();

 private:
  mutable std::mutex mutex_;
  bool stopped_ = false;            // guarded by mutex_
  bool receiver_alive_ = true;      // guarded by mutex_
  std::function<void()> callback_;  // guarded by mutex_; called outside the lock
};

class StopSender {
 public:
  explicit StopSender(std::shared_ptr<StopState> state) : state_(std::move(state)) {}
  StopSender(const StopSender&) = delete;
  StopSender& operator=(const StopSender&) = delete;
  // Dropping the sender closes the channel, which stops the receiver too.
  ~StopSender() { state_->stop(); }

  // Sends one signal; false when the receiver is gone (its loop has ended).
  bool send() { return state_->stop(); }

 private:
  std::shared_ptr<StopState> state_;
};

class StopReceiver {
 public:
  explicit StopReceiver(std::shared_ptr<StopState> state) : state_(std::move(state)) {}
  StopReceiver(StopReceiver&&) noexcept = default;
  StopReceiver& operator=(StopReceiver&&) = delete;
  StopReceiver(const StopReceiver&) = delete;
  ~StopReceiver() {
    if (state_) state_->drop_receiver();
  }

  [[nodiscard]] bool stopped() const { return state_->stopped(); }
  // See StopState::on_stop.
  void on_stop(std::function<void()> callback) { state_->on_stop(std::move(callback)); }
  // The shared state, for those who only ask `stopped()` later.
  [[nodiscard]] std::shared_ptr<const StopState> state() const { return state_; }

 private:
  std::shared_ptr<StopState> state_;
};

struct StopChannel {
  std::shared_ptr<StopSender> sender;
  StopReceiver receiver;
};

// A new channel, not stopped.
[[nodiscard]] StopChannel make_stop_channel();

}  // namespace vellox::ws_server
