/*
 * Turns the chunks pushed by a broadcast channel into shared frames, one batch per port and tick.
 * take() runs on the sending thread and only stores the chunk under mutex_; on_tick() runs on the
 * strand, moves out what has gathered, writes the frames without the lock and delivers them to
 * subscribers that are still alive. FanOutMember is the connection's side and numbers its
 * subscriptions, so that frames of an ended one can be told apart. Connections own the fan-out;
 * the registry and the timer handlers hold it only weakly.
 */
#include "ws_server/fan_out.hpp"

#include <chrono>
#include <span>
#include <utility>

namespace vellox::ws_server {
namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kTickPeriod{33};

// One fan-out per broadcast channel, while a connection holds it.
std::mutex registry_mutex;
std::unordered_map<const void*, std::weak_ptr<FanOut>> registry;  // guarded by registry_mutex

std::size_t text_bytes(const records::SerialDataPayload& chunk) {
  return chunk.data.size() + chunk.hex.size();
}

}  // namespace

std::shared_ptr<FanOut> FanOut::of(core::AppHandle& app, const ServerState& state) {
  std::lock_guard lock(registry_mutex);
  // A missing entry is created empty here, so a new channel and one whose fan-out has expired take
  // the same path below.
  auto& slot = registry[state.serial_broadcast.get()];
  if (auto existing = slot.lock()) return existing;
  // The constructor is private, out of reach of make_shared. start() is a separate step because
  // weak_from_this() works only once a shared_ptr owns the object.
  std::shared_ptr<FanOut> fan_out(new FanOut(app.runtime()));
  fan_out->start(*state.serial_broadcast);
  slot = fan_out;
  return fan_out;
}

FanOut::FanOut(asio::any_io_executor runtime)
    : strand_(asio::make_strand(std::move(runtime))), tick_(strand_) {}

// The weak entry of this fan-out has already expired when the destructor runs, so sweeping out
// expired entries removes it. If of() has put a new fan-out in the slot meanwhile, that entry is
// live and stays.
FanOut::~FanOut() {
  std::lock_guard lock(registry_mutex);
  for (auto it = registry.begin(); it != registry.end();) {
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  }
}

void FanOut::start(ChunkChannel& channel) {
  // Set before the dispatch, since schedule_tick() reads it on the strand.
  tick_start_ = Clock::now();
  asio::dispatch(strand_, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->schedule_tick();
  });
  // The listener borrows `this`: listening_ goes first when the fan-out does.
  listening_.emplace(channel.listen([this](const SharedChunk& chunk) { take(chunk); }));
}

void FanOut::schedule_tick() {
  // Missed ticks are skipped: the next one falls on the 33 ms grid from the start.
  const auto periods = (Clock::now() - tick_start_) / kTickPeriod + 1;
  // At 70 ms after the start, 70 / 33 + 1 gives 3 periods, so the next tick is at 99 ms.
  tick_.expires_at(tick_start_ + periods * kTickPeriod);
  tick_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
    // A cancelled wait, as when the timer is destroyed, ends the chain of ticks.
    if (ec) return;
    if (auto self = weak.lock()) {
      self->on_tick();
      self->schedule_tick();
    }
  });
}

FanOut::SubscriberId FanOut::join(std::weak_ptr<FanOutSubscriber> subscriber) {
  std::lock_guard lock(mutex_);
  const SubscriberId id = next_id_++;
  members_.emplace(id, std::move(subscriber));
  return id;
}

void FanOut::subscribe(SubscriberId id, const std::string& port, uint64_t subscription) {
  std::lock_guard lock(mutex_);
  PortFeed& feed = feeds_[port];
  // With 5 chunks pending, `from` is 5, the index the next chunk will get. try_emplace leaves an
  // existing subscription's number and start untouched.
  feed.subscribers.try_emplace(id, Subscription{subscription, feed.chunks.size()});
}

void FanOut::unsubscribe(SubscriberId id, const std::string& port) {
  std::lock_guard lock(mutex_);
  auto feed = feeds_.find(port);
  if (feed == feeds_.end()) return;
  feed->second.subscribers.erase(id);
  // Dropping the feed with its last subscriber also discards its pending chunks and makes take()
  // ignore the port.
  if (feed->second.subscribers.empty()) feeds_.erase(feed);
}

void FanOut::leave(SubscriberId id) {
  std::lock_guard lock(mutex_);
  members_.erase(id);
  for (auto it = feeds_.begin(); it != feeds_.end();) {
    it->second.subscribers.erase(id);
    it = it->second.subscribers.empty() ? feeds_.erase(it) : std::next(it);
  }
}

void FanOut::take(const SharedChunk& chunk) {
  std::lock_guard lock(mutex_);
  auto found = feeds_.find(chunk->port);
  if (found == feeds_.end()) return;
  PortFeed& feed = found->second;
  feed.chunks.push_back(chunk);
  feed.bytes += text_bytes(*chunk);
  if (feed.bytes <= kPendingBytesPerPort) return;
  // The ticks have stalled for long: the oldest chunks go, as from a lagging receiver.
  std::size_t dropped = 0;
  // The newest chunk is kept even when it alone exceeds the bound. With chunks of 5 and 4 MiB, the
  // first goes and 4 MiB remain.
  while (feed.bytes > kPendingBytesPerPort && dropped + 1 < feed.chunks.size()) {
    feed.bytes -= text_bytes(*feed.chunks[dropped]);
    ++dropped;
  }
  feed.chunks.erase(feed.chunks.begin(),
                    feed.chunks.begin() + static_cast<std::ptrdiff_t>(dropped));
  // Starting points are indexes into `chunks`, so they shift with the erased front: after 2 drops,
  // 3 becomes 1, while 1 becomes 0.
  for (auto& [id, subscription] : feed.subscribers) {
    subscription.from = subscription.from > dropped ? subscription.from - dropped : 0;
  }
}

void FanOut::on_tick() {
  // What each subscriber is owed is taken under the lock; the frames are
  // written after it, so the readers never wait for them.
  struct Owed {
    SubscriberId id;
    uint64_t subscription;
    std::size_t from;  // the first chunk of the batch that it is owed
  };
  struct Batch {
    std::string port;
    std::vector<SharedChunk> chunks;
    std::vector<Owed> owed;
  };
  std::vector<Batch> batches;
  {
    std::lock_guard lock(mutex_);
    for (auto& [port, feed] : feeds_) {
      if (feed.chunks.empty()) continue;
      Batch& batch = batches.emplace_back(Batch{port, std::move(feed.chunks), {}});
      feed.chunks.clear();
      feed.bytes = 0;
      for (auto& [id, subscription] : feed.subscribers) {
        // None is owed to one that subscribed after the last chunk came.
        if (subscription.from < batch.chunks.size()) {
          batch.owed.push_back(Owed{id, subscription.number, subscription.from});
        }
        // The next period's chunks are numbered from 0 again, and this subscriber is owed all of
        // them.
        subscription.from = 0;
      }
    }
  }

  // Gathers the frames of all ports by subscriber, so that each gets a single deliver() call per
  // tick.
  std::map<SubscriberId, std::vector<Delivery>> out;
  for (const Batch& batch : batches) {
    // One frame per starting chunk: the whole batch for all but late subscribers.
    std::map<std::size_t, Frame> frames;
    for (const Owed& owed : batch.owed) {
      Frame& frame = frames[owed.from];
      // Built only for the first subscriber with this start. For 4 chunks and starts 0, 0 and 3,
      // two frames are written: one of all 4 chunks, one of the last. The test above keeps `from`
      // below the chunk count, so data_frame() gets a non-empty span.
      if (!frame) frame = data_frame(batch.port, std::span(batch.chunks).subspan(owed.from));
      out[owed.id].push_back(Delivery{batch.port, owed.subscription, frame});
    }
  }
  for (auto& [id, frames] : out) {
    std::shared_ptr<FanOutSubscriber> subscriber;
    {
      // Looked up again because the subscriber may have left since its batch was taken. The lock
      // ends before deliver(), which may therefore call back into the fan-out.
      std::lock_guard lock(mutex_);
      auto member = members_.find(id);
      if (member != members_.end()) subscriber = member->second.lock();
    }
    if (subscriber) subscriber->deliver(std::move(frames));
  }
}

// The parameter is moved from first, so the id must come from fan_out_. This relies on fan_out_
// being declared before id_.
FanOutMember::FanOutMember(std::shared_ptr<FanOut> fan_out,
                           std::weak_ptr<FanOutSubscriber> subscriber)
    : fan_out_(std::move(fan_out)), id_(fan_out_->join(std::move(subscriber))) {}

FanOutMember::~FanOutMember() { fan_out_->leave(id_); }

void FanOutMember::subscribe(const std::string& port) {
  // The number is used up only when the port is new. Numbers are not reused, so subscribing again
  // after an unsubscribe gives a different one.
  auto [it, fresh] = subscriptions_.try_emplace(port, next_number_);
  if (!fresh) return;
  ++next_number_;
  fan_out_->subscribe(id_, port, it->second);
}

void FanOutMember::unsubscribe(const std::string& port) {
  subscriptions_.erase(port);
  fan_out_->unsubscribe(id_, port);
}

// Comparing the port alone would not do: after subscribe (1), unsubscribe and subscribe (2), a
// late frame numbered 1 is refused although the port is subscribed.
bool FanOutMember::wants(const Delivery& delivery) const {
  auto it = subscriptions_.find(delivery.port);
  return it != subscriptions_.end() && it->second == delivery.subscription;
}

}  // namespace vellox::ws_server
