/*
 * Both ends of the channel work on one mutex-guarded state; a callback is taken out under the lock
 * and run after it, so it may call back into the channel without deadlock.
 */
#include "ws_server/stop_channel.hpp"

namespace vellox::ws_server {

bool StopState::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

bool StopState::stop() {
  std::function<void()> callback;
  bool seen = false;
  {
    std::lock_guard lock(mutex_);
    seen = receiver_alive_;
    stopped_ = true;
    callback = std::move(callback_);
    // A moved-from std::function holds an unspecified value; clearing it keeps a second stop(),
    // such as the sender's destructor after send(), from running the callback again.
    callback_ = nullptr;
  }
  if (callback) callback();
  return seen;
}

void StopState::on_stop(std::function<void()> callback) {
  {
    std::lock_guard lock(mutex_);
    if (!stopped_) {
      callback_ = std::move(callback);
      return;
    }
  }
  callback();
}

void StopState::drop_receiver() {
  std::lock_guard lock(mutex_);
  receiver_alive_ = false;
  callback_ = nullptr;
}

StopChannel make_stop_channel() {
  auto state = std::make_shared<StopState>();
  return StopChannel{std::make_shared<StopSender>(state), StopReceiver(state)};
}

}  // namespace vellox::ws_server
