#include "ws_server/fan_out.hpp"

#include <chrono>
#include <thread>
#include <utility>

#include "ws_server/server_msg.hpp"

namespace vellox::ws_server {
namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kTickPeriod{33};
// Chunks are taken from the channel many times per tick, on a thread of the
// fan-out's own, so that neither a burst of small chunks nor a busy runtime
// lets the channel's 512 places overrun between ticks.
constexpr std::chrono::milliseconds kDrainPeriod{2};

// One fan-out per broadcast channel, while a connection holds it.
std::mutex registry_mutex;
std::unordered_map<const void*, std::weak_ptr<FanOut>> registry;  // guarded by registry_mutex

Frame data_frame(const std::string& port, std::string data, std::string hex, uint64_t ts) {
  return std::make_shared<const std::string>(
      server_msg_to_json(Data{port, std::move(data), std::move(hex), ts}));
}

// The part of `batch` from the chunk that `mark` points at: as if only those
// chunks had been merged.
Frame late_frame(const std::string& port, const PendingBatch& batch, const std::size_t data_at,
                 std::size_t hex_at, uint64_t ts) {
  if (hex_at < batch.hex.size() && batch.hex[hex_at] == ' ') ++hex_at;
  return data_frame(port, batch.data.substr(data_at), batch.hex.substr(hex_at), ts);
}

}  // namespace

std::shared_ptr<FanOut> FanOut::of(core::AppHandle& app, const ServerState& state) {
  std::lock_guard lock(registry_mutex);
  auto& slot = registry[state.serial_broadcast.get()];
  if (auto existing = slot.lock()) return existing;
  std::shared_ptr<FanOut> fan_out(new FanOut(app.runtime(), state.serial_broadcast->subscribe()));
  fan_out->start();
  slot = fan_out;
  return fan_out;
}

FanOut::FanOut(asio::any_io_executor runtime, ChunkReceiver chunks)
    : strand_(asio::make_strand(std::move(runtime))), tick_(strand_), chunks_(std::move(chunks)) {}

FanOut::~FanOut() {
  std::lock_guard lock(registry_mutex);
  for (auto it = registry.begin(); it != registry.end();) {
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  }
}

void FanOut::start() {
  tick_start_ = Clock::now();
  asio::dispatch(strand_, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->schedule_tick();
  });
  // The thread borrows `this`: the destructor stops and joins it first.
  drainer_ = std::jthread([this](std::stop_token stop) {
    while (!stop.stop_requested()) {
      {
        std::lock_guard lock(mutex_);
        drain();
      }
      std::this_thread::sleep_for(kDrainPeriod);
    }
  });
}

void FanOut::schedule_tick() {
  // Missed ticks are skipped: the next one falls on the 33 ms grid from the start.
  const auto periods = (Clock::now() - tick_start_) / kTickPeriod + 1;
  tick_.expires_at(tick_start_ + periods * kTickPeriod);
  tick_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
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
  drain();
  PortFeed& feed = feeds_[port];
  feed.subscribers.try_emplace(id, Subscription{subscription, feed.marks.size()});
  subscribed_.insert(port);
}

void FanOut::unsubscribe(SubscriberId id, const std::string& port) {
  std::lock_guard lock(mutex_);
  auto feed = feeds_.find(port);
  if (feed == feeds_.end()) return;
  feed->second.subscribers.erase(id);
  if (!feed->second.subscribers.empty()) return;
  feeds_.erase(feed);
  subscribed_.erase(port);
  pending_.erase(port);
}

void FanOut::leave(SubscriberId id) {
  std::lock_guard lock(mutex_);
  members_.erase(id);
  for (auto it = feeds_.begin(); it != feeds_.end();) {
    it->second.subscribers.erase(id);
    if (!it->second.subscribers.empty()) {
      ++it;
      continue;
    }
    subscribed_.erase(it->first);
    pending_.erase(it->first);
    it = feeds_.erase(it);
  }
}

void FanOut::drain() {
  for (;;) {
    auto received = chunks_.try_recv();
    if (auto* chunk = std::get_if<records::SerialDataPayload>(&received)) {
      merge(*chunk);
    } else if (std::holds_alternative<core::BroadcastChannel<records::SerialDataPayload>::Empty>(
                   received)) {
      return;
    }
    // Lagged: the oldest chunks are gone; go on with the oldest still held.
  }
}

void FanOut::merge(const records::SerialDataPayload& chunk) {
  auto feed = feeds_.find(chunk.port);
  if (feed == feeds_.end()) return;
  const auto batch = pending_.find(chunk.port);
  feed->second.marks.push_back(
      batch == pending_.end()
          ? ChunkMark{0, 0, chunk.ts}
          : ChunkMark{batch->second.data.size(), batch->second.hex.size(), chunk.ts});
  merge_chunk(subscribed_, pending_, chunk);
}

void FanOut::on_tick() {
  // What each subscriber is owed, worked out under the lock; the frames are
  // built after it, so the drain never waits for them.
  struct Owed {
    SubscriberId id;
    uint64_t subscription;
    std::optional<ChunkMark> from;  // none: the whole batch
  };
  struct Batch {
    std::string port;
    PendingBatch batch;
    std::vector<Owed> owed;
  };
  std::vector<Batch> batches;
  {
    std::lock_guard lock(mutex_);
    drain();
    for (auto& [port, batch] : pending_) {
      PortFeed& feed = feeds_[port];
      Batch& out = batches.emplace_back(Batch{port, std::move(batch), {}});
      for (auto& [id, subscription] : feed.subscribers) {
        const std::size_t from = subscription.from;
        if (from >= feed.marks.size()) continue;  // nothing came since it subscribed
        out.owed.push_back(Owed{id, subscription.number,
                                from == 0 ? std::nullopt : std::optional(feed.marks[from])});
      }
      feed.marks.clear();
    }
    pending_.clear();
    for (auto& [port, feed] : feeds_) {
      for (auto& [id, subscription] : feed.subscribers) subscription.from = 0;
    }
  }

  std::map<SubscriberId, std::vector<Delivery>> out;
  for (auto& [port, batch, owed] : batches) {
    // Late subscribers' frames first: the shared frame takes the batch's texts.
    for (const Owed& o : owed) {
      if (!o.from) continue;
      out[o.id].push_back(Delivery{port, o.subscription,
                                   late_frame(port, batch, o.from->data, o.from->hex, o.from->ts)});
    }
    Frame shared;
    for (const Owed& o : owed) {
      if (o.from) continue;
      if (!shared) shared = data_frame(port, std::move(batch.data), std::move(batch.hex), batch.ts);
      out[o.id].push_back(Delivery{port, o.subscription, shared});
    }
  }
  for (auto& [id, frames] : out) {
    std::shared_ptr<FanOutSubscriber> subscriber;
    {
      std::lock_guard lock(mutex_);
      auto member = members_.find(id);
      if (member != members_.end()) subscriber = member->second.lock();
    }
    if (subscriber) subscriber->deliver(std::move(frames));
  }
}

FanOutMember::FanOutMember(std::shared_ptr<FanOut> fan_out,
                           std::weak_ptr<FanOutSubscriber> subscriber)
    : fan_out_(std::move(fan_out)), id_(fan_out_->join(std::move(subscriber))) {}

FanOutMember::~FanOutMember() { fan_out_->leave(id_); }

void FanOutMember::subscribe(const std::string& port) {
  auto [it, fresh] = subscriptions_.try_emplace(port, next_number_);
  if (!fresh) return;
  ++next_number_;
  fan_out_->subscribe(id_, port, it->second);
}

void FanOutMember::unsubscribe(const std::string& port) {
  subscriptions_.erase(port);
  fan_out_->unsubscribe(id_, port);
}

bool FanOutMember::wants(const Delivery& delivery) const {
  auto it = subscriptions_.find(delivery.port);
  return it != subscriptions_.end() && it->second == delivery.subscription;
}

}  // namespace vellox::ws_server
