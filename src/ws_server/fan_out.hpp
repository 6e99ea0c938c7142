#pragma once
// The serial data of the WebSocket server's clients, gathered once for all of
// them. The fan-out listens on the serial broadcast channel: each chunk of a
// subscribed port is added to that port's pending chunks on the reader's
// thread as it is sent, so however busy the machine, the fan-out never falls
// behind the channel and a client that keeps up loses nothing. Every 33 ms
// each port's pending chunks become one "data" frame, written once and
// shared by every connection subscribed to that port for the whole period. A
// connection that subscribed during the period gets a frame holding only the
// chunks sent after its subscription (shared with any other that subscribed
// at the same point). Should the ticks stall for seconds, a port keeps at
// most kPendingBytesPerPort of texts and drops its oldest chunks beyond that.
// Thread-safe; its timers run on the shared runtime.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "core/app_handle.hpp"
#include "ws_server/data_frame.hpp"
#include "ws_server/outgoing_queue.hpp"
#include "ws_server/server_state.hpp"

namespace vellox::ws_server {

// The data and hex texts one port may gather between two ticks: about two
// seconds of a port receiving 1 MB/s.
inline constexpr std::size_t kPendingBytesPerPort = 8 * 1024 * 1024;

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
  using ChunkChannel = core::BroadcastChannel<records::SerialDataPayload>;

  struct Subscription {
    uint64_t number = 0;   // the connection's
    std::size_t from = 0;  // the first pending chunk that it is owed
  };
  struct PortFeed {
    std::map<SubscriberId, Subscription> subscribers;
    std::vector<SharedChunk> chunks;  // sent this period, oldest first
    std::size_t bytes = 0;            // their data and hex texts
  };

  explicit FanOut(boost::asio::any_io_executor runtime);
  void start(ChunkChannel& channel);
  void schedule_tick();
  void on_tick();
  // On the sending reader's thread, under the channel's lock.
  void take(const SharedChunk& chunk);

  boost::asio::strand<boost::asio::any_io_executor> strand_;
  boost::asio::steady_timer tick_;                    // on strand_
  std::chrono::steady_clock::time_point tick_start_;  // constant after start()

  std::mutex mutex_;
  std::unordered_map<SubscriberId, std::weak_ptr<FanOutSubscriber>> members_;  // guarded by mutex_
  std::unordered_map<std::string, PortFeed> feeds_;  // guarded by mutex_; subscribed ports only
  SubscriberId next_id_ = 1;                         // guarded by mutex_

  // Last: the channel stops calling take() before the state above goes.
  std::optional<ChunkChannel::Listening> listening_;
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
