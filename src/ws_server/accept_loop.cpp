#include "ws_server/accept_loop.hpp"

#include <fmt/format.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "core/accept_pause.hpp"
#include "core/connection_room.hpp"
#include "ws_server/connection.hpp"
#include "ws_server/handshake_limits.hpp"

namespace vellox::ws_server {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// How often a listener whose handshakes in progress cannot make room looks again.
constexpr auto kHandshakeRoomPoll = std::chrono::milliseconds(20);

// The ports held by this process's listeners. A listener that was told to stop
// closes a moment later on its own strand; a new listener for the same port
// waits for that instead of failing with the port in use.
class ListenerRegistry {
 public:
  static ListenerRegistry& instance() {
    static ListenerRegistry registry;
    return registry;
  }

  struct Holder {
    std::shared_ptr<const StopState> stop;
    std::vector<std::function<void()>> waiters;
  };

  std::mutex mutex;                 // held across bind and close, never with another lock
  std::map<uint16_t, Holder> held;  // guarded by mutex
};

class AcceptLoop : public std::enable_shared_from_this<AcceptLoop> {
 public:
  AcceptLoop(core::AppHandle& app, ServerState state, StopReceiver stop, uint16_t port)
      : strand_(asio::make_strand(app.runtime())),
        acceptor_(strand_),
        pause_(strand_),
        app_(app),
        state_(std::move(state)),
        stop_(std::move(stop)),
        port_(port) {}

  void start() {
    asio::post(strand_, [self = shared_from_this()] { self->bind_or_wait(); });
  }

 private:
  void bind_or_wait() {
    if (stop_.stopped()) return;
    boost::system::error_code ec;
    {
      auto& registry = ListenerRegistry::instance();
      std::lock_guard lock(registry.mutex);
      auto it = registry.held.find(port_);
      if (it != registry.held.end() && it->second.stop->stopped()) {
        it->second.waiters.push_back([self = shared_from_this()] {
          asio::post(self->strand_, [self] { self->bind_or_wait(); });
        });
        return;
      }
      bind(ec);
      if (!ec) {
        bound_port_ = acceptor_.local_endpoint(ec).port();
        registry.held[bound_port_] = ListenerRegistry::Holder{stop_.state(), {}};
      }
    }
    if (ec) {
      report_bind_error(ec);
      return;
    }
    listening_ = true;
    // Weak: the pending accept keeps the loop alive, and a loop whose runtime
    // is gone must not be reached through its stop channel.
    stop_.on_stop([weak = weak_from_this()] {
      if (auto self = weak.lock()) asio::post(self->strand_, [self] { self->close(); });
    });
    do_accept();
  }

  void bind(boost::system::error_code& ec) {
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port_);
    acceptor_.open(endpoint.protocol(), ec);
    // Lets the server come back to a port whose earlier connections are still open.
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      boost::system::error_code ignored;
      acceptor_.close(ignored);
    }
  }

  void report_bind_error(const boost::system::error_code& ec) {
    const std::string text = ec.message();
    std::fputs(fmt::format("[ws] failed to bind on port {}: {}\n", port_, text).c_str(), stderr);
    state_.ws_bind_failure->record(stop_.state(), text);
    app_.emit("ws-bind-error", nlohmann::json{{"error", text}, {"port", port_}}.dump());
  }

  void do_accept() {
    if (!handshakes_.has_room()) {
      pause_.expires_after(kHandshakeRoomPoll);
      pause_.async_wait([self = shared_from_this()](boost::system::error_code) {
        if (self->listening_) self->do_accept();
      });
      return;
    }
    acceptor_.async_accept(
        asio::make_strand(app_.runtime()),
        [self = shared_from_this()](boost::system::error_code ec, tcp::socket socket) {
          self->on_accept(ec, std::move(socket));
        });
  }

  void on_accept(boost::system::error_code ec, tcp::socket socket) {
    if (!listening_) return;
    if (!ec) {
      start_connection(std::move(socket), handshakes_, app_, state_);
    } else {
      errors_.report(ec);
      if (core::is_resource_shortage(ec)) {
        pause_.expires_after(core::kAcceptPause);
        pause_.async_wait([self = shared_from_this()](boost::system::error_code) {
          if (self->listening_) self->do_accept();
        });
        return;
      }
    }
    do_accept();
  }

  // Leaves the loop: the listener closes and the port is free; waiting
  // listeners for this port are woken.
  void close() {
    if (!listening_) return;
    listening_ = false;
    std::vector<std::function<void()>> waiters;
    {
      auto& registry = ListenerRegistry::instance();
      std::lock_guard lock(registry.mutex);
      boost::system::error_code ignored;
      acceptor_.close(ignored);
      pause_.cancel();
      auto it = registry.held.find(bound_port_);
      if (it != registry.held.end()) {
        waiters = std::move(it->second.waiters);
        registry.held.erase(it);
      }
    }
    for (auto& wake : waiters) wake();
  }

  asio::strand<asio::any_io_executor> strand_;
  tcp::acceptor acceptor_;                // on strand_
  asio::steady_timer pause_;              // on strand_
  core::AcceptErrorLog errors_{"[ws] "};  // on strand_
  // Connections of this listener still in their handshake; each holds a place,
  // which outlives the listener if need be.
  core::ConnectionRoom handshakes_{kMaxHandshakes};
  core::AppHandle& app_;  // outlives the loop
  ServerState state_;
  StopReceiver stop_;
  const uint16_t port_;      // as asked, 0 included
  uint16_t bound_port_ = 0;  // on strand_
  bool listening_ = false;   // on strand_
};

}  // namespace

void spawn_accept_loop(core::AppHandle& app, ServerState state, StopReceiver stop, uint16_t port) {
  std::make_shared<AcceptLoop>(app, std::move(state), std::move(stop), port)->start();
}

}  // namespace vellox::ws_server
