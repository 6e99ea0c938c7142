#pragma once
// A bounded multi-receiver channel: every receiver sees each value sent after
// it subscribed. The channel keeps the `capacity` newest values; a receiver
// that falls further behind skips to the oldest value still held and is told
// how many it missed. Sending with no receiver delivers nothing. Thread-safe.
//
// A listener is a receiver that cannot fall behind: it is handed each value
// on the sending thread as it is sent, so whatever keeps it busy elsewhere
// never costs it a value. Each value is held once, shared by the ring and the
// listeners.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

namespace vellox::core {

template <class T>
class BroadcastChannel : public std::enable_shared_from_this<BroadcastChannel<T>> {
 public:
  // A receiver skipped `count` values it was too slow to read.
  struct Lagged {
    uint64_t count;
  };
  struct Empty {};
  using Received = std::variant<T, Lagged, Empty>;

  class Receiver {
   public:
    Receiver(Receiver&& other) noexcept : channel_(std::move(other.channel_)), next_(other.next_) {}
    Receiver& operator=(Receiver&&) = delete;
    Receiver(const Receiver&) = delete;
    ~Receiver() {
      if (channel_) channel_->unsubscribe();
    }
    // The next value, a lag notice, or Empty when nothing new was sent. Never blocks.
    [[nodiscard]] Received try_recv() { return channel_->take(next_); }

   private:
    friend class BroadcastChannel;
    Receiver(std::shared_ptr<BroadcastChannel> channel, uint64_t next)
        : channel_(std::move(channel)), next_(next) {}
    std::shared_ptr<BroadcastChannel> channel_;
    uint64_t next_;  // sequence number of the next value to read
  };

  // Runs on the sending thread under the channel's lock, values of one sender
  // in their order: it must be quick, must not wait, and must not use the channel.
  using Listener = std::function<void(const std::shared_ptr<const T>&)>;

  // A listener's place in the channel; the listener gets no value after this is gone.
  class Listening {
   public:
    Listening(Listening&& other) noexcept
        : channel_(std::move(other.channel_)), place_(other.place_) {}
    Listening& operator=(Listening&&) = delete;
    Listening(const Listening&) = delete;
    ~Listening() {
      if (channel_) channel_->stop_listening(place_);
    }

   private:
    friend class BroadcastChannel;
    using Place = typename std::list<Listener>::iterator;
    Listening(std::shared_ptr<BroadcastChannel> channel, Place place)
        : channel_(std::move(channel)), place_(place) {}
    std::shared_ptr<BroadcastChannel> channel_;
    Place place_;
  };

  [[nodiscard]] static std::shared_ptr<BroadcastChannel> create(std::size_t capacity) {
    return std::shared_ptr<BroadcastChannel>(new BroadcastChannel(capacity));
  }

  // Delivers `value` to every current receiver; false (nothing kept) when there is none.
  bool send(T value) {
    std::lock_guard lock(mutex_);
    if (receivers_ == 0) return false;
    auto shared = std::make_shared<const T>(std::move(value));
    for (const Listener& listener : listeners_) listener(shared);
    slots_[sent_ % slots_.size()] = std::move(shared);
    ++sent_;
    return true;
  }

  [[nodiscard]] std::size_t receiver_count() const {
    std::lock_guard lock(mutex_);
    return receivers_;
  }

  [[nodiscard]] Receiver subscribe() {
    std::lock_guard lock(mutex_);
    ++receivers_;
    return Receiver(this->shared_from_this(), sent_);
  }

  // Counts as a receiver while the returned place lives.
  [[nodiscard]] Listening listen(Listener listener) {
    std::lock_guard lock(mutex_);
    ++receivers_;
    return Listening(this->shared_from_this(),
                     listeners_.insert(listeners_.end(), std::move(listener)));
  }

 private:
  explicit BroadcastChannel(std::size_t capacity) : slots_(capacity == 0 ? 1 : capacity) {}

  Received take(uint64_t& next) {
    std::lock_guard lock(mutex_);
    if (next == sent_) return Empty{};
    const uint64_t oldest = sent_ > slots_.size() ? sent_ - slots_.size() : 0;
    if (next < oldest) {
      const uint64_t missed = oldest - next;
      next = oldest;
      return Lagged{missed};
    }
    return T(*slots_[next++ % slots_.size()]);
  }

  void unsubscribe() {
    std::lock_guard lock(mutex_);
    --receivers_;
  }

  void stop_listening(typename Listening::Place place) {
    std::lock_guard lock(mutex_);
    listeners_.erase(place);
    --receivers_;
  }

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const T>> slots_;  // guarded by mutex_; ring of the newest values
  std::list<Listener> listeners_;                // guarded by mutex_
  uint64_t sent_ = 0;                            // guarded by mutex_; values sent so far
  std::size_t receivers_ = 0;                    // guarded by mutex_
};

}  // namespace vellox::core
