#pragma once
// The serial data of the WebSocket server's clients, gathered once for all of
// them. One receiver of the serial broadcast channel merges the chunks of
// every subscribed port into one pending batch per port; every 33 ms each
// port's batch becomes one "data" frame, built once and shared by every
// connection subscribed to that port for the whole period. A connection that
// subscribed during the period gets a frame of its own holding only the
// chunks taken after its subscription. Thread-safe; its timers run on the
// shared runtime.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "core/app_handle.hpp"
#include "ws_server/outgoing_queue.hpp"
#include "ws_server/pending_batch.hpp"
#include "ws_server/server_state.hpp"

namespace vellox::ws_server {

// One frame for one subscription of a connection.
struct Delivery {
  std::string port;
  uint64_t subscription = 0;  // the connection's number for that subscription
  Frame frame;
};

// A connection as the fan-out sees it.
class FanOutSubscriber {
 public:
  virtual ~FanOutSubscriber() = default;
  // One tick's frames, in the order of the ticks. Called on any thread with
  // no lock of the fan-out held; must not wait.
  virtual void deliver(std::vector<Delivery> frames) = 0;
};

class FanOut : public std::enable_shared_from_this<FanOut> {
 public:
  using SubscriberId = uint64_t;

  // The fan-out of `state`'s broadcast channel, started on `app`'s runtime
  // when no connection holds one. It lives while a connection holds it.
  [[nodiscard]] static std::shared_ptr<FanOut> of(core::AppHandle& app, const ServerState& state);
  ~FanOut();
  FanOut(const FanOut&) = delete;
  FanOut& operator=(const FanOut&) = delete;

  [[nodiscard]] SubscriberId join(std::weak_ptr<FanOutSubscriber> subscriber);
  // Chunks sent before the call are not the new subscription's. A second
  // subscribe to the same port changes nothing.
  void subscribe(SubscriberId id, const std::string& port, uint64_t subscription);
  // Data gathered for `id` since the last tick is dropped.
  void unsubscribe(SubscriberId id, const std::string& port);
  void leave(SubscriberId id);

 private:
  using ChunkReceiver = core::BroadcastChannel<records::SerialDataPayload>::Receiver;

  // Where a merged chunk begins in its port's batch.
  struct ChunkMark {
    std::size_t data = 0;
    std::size_t hex = 0;
    uint64_t ts = 0;
  };
  struct Subscription {
    uint64_t number = 0;   // the connection's
    std::size_t from = 0;  // the first chunk of this period that it is owed
  };
  struct PortFeed {
    std::map<SubscriberId, Subscription> subscribers;
    std::vector<ChunkMark> marks;  // one per chunk merged this period
  };

  FanOut(boost::asio::any_io_executor runtime, ChunkReceiver chunks);
  void start();
  void schedule_tick();
  void on_tick();
  void drain();                                         // needs mutex_
  void merge(const records::SerialDataPayload& chunk);  // needs mutex_

  boost::asio::strand<boost::asio::any_io_executor> strand_;
  boost::asio::steady_timer tick_;                    // on strand_
  std::chrono::steady_clock::time_point tick_start_;  // constant after start()

  std::mutex mutex_;
  ChunkReceiver chunks_;                                                       // guarded by mutex_
  std::unordered_map<SubscriberId, std::weak_ptr<FanOutSubscriber>> members_;  // guarded by mutex_
  std::unordered_map<std::string, PortFeed> feeds_;  // guarded by mutex_; subscribed ports only
  Subscriptions subscribed_;                         // guarded by mutex_; the keys of feeds_
  PendingBatches pending_;                           // guarded by mutex_
  SubscriberId next_id_ = 1;                         // guarded by mutex_

  std::jthread drainer_;  // last: stopped and joined before the state above goes
};

// One connection's place in the fan-out: its subscriptions, and the test of
// whether a delivered frame is still wanted. Leaves the fan-out when
// destroyed. Not thread-safe: the connection's strand owns it.
class FanOutMember {
 public:
  FanOutMember(std::shared_ptr<FanOut> fan_out, std::weak_ptr<FanOutSubscriber> subscriber);
  ~FanOutMember();
  FanOutMember(const FanOutMember&) = delete;
  FanOutMember& operator=(const FanOutMember&) = delete;

  void subscribe(const std::string& port);
  void unsubscribe(const std::string& port);
  // False for a frame of a subscription that has ended since its tick.
  [[nodiscard]] bool wants(const Delivery& delivery) const;

 private:
  std::shared_ptr<FanOut> fan_out_;
  FanOut::SubscriberId id_;
  std::unordered_map<std::string, uint64_t> subscriptions_;  // port -> its number
  uint64_t next_number_ = 1;
};

}  // namespace vellox::ws_server
