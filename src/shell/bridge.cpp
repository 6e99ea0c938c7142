#include "shell/bridge.hpp"

#include <fmt/format.h>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "core/accept_pause.hpp"
#include "core/connection_room.hpp"
#include "shell/asset_table.hpp"
#include "shell/bridge_admission.hpp"
#include "shell/bridge_assets.hpp"
#include "shell/bridge_calls.hpp"
#include "shell/bridge_event_socket.hpp"
#include "shell/bridge_http.hpp"
#include "shell/bridge_request_check.hpp"
#include "shell/event_outbox.hpp"

namespace vellox::shell {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace bridge;

// The limits below are listed in the README's bridge section.
// The largest call body; only admitted calls have their body read at all.
constexpr std::size_t kBodyLimit = 16 * 1024 * 1024;
// HTTP connections held at once (event sockets not counted). When all are held, a newcomer
// closes the oldest that is waiting on its peer: for a request header, to take more of an
// answer it has stopped taking, or to close after a refusal; when none is, more wait to be
// accepted.
constexpr std::size_t kMaxConnections = 64;
// How often the accept loop looks again for room while every connection is being answered.
constexpr auto kRoomPoll = std::chrono::milliseconds(20);
// A connection that sends no request header within this time is closed.
constexpr auto kIdleTimeout = std::chrono::seconds(15);
// The time an admitted call has to send its body.
constexpr auto kBodyTimeout = std::chrono::seconds(60);
// The time a peer has to take the next part of an answer or a refusal; a page on this machine
// takes one at once.
constexpr auto kAnswerTimeout = std::chrono::seconds(10);
// After a refusal the connection reads and discards at most this much of an
// unread body, for at most this long, so the client sees the answer, then closes.
constexpr std::size_t kDrainLimit = 8 * 1024 * 1024;
constexpr auto kDrainTimeout = std::chrono::seconds(1);

class Bridge final : public WindowHost {
 public:
  Bridge(Application& app, tcp::acceptor acceptor, std::string token)
      : app_(app),
        acceptor_(std::move(acceptor)),
        token_(std::move(token)),
        port_(acceptor_.local_endpoint().port()),
        rules_{port_, token_} {}

  asio::io_context& loop() { return loop_; }
  uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }

  void start() { asio::co_spawn(acceptor_.get_executor(), accept_loop(), asio::detached); }

  // WindowHost
  void post(std::function<void()> task) override { asio::post(loop_, std::move(task)); }

  void deliver(std::string_view label, std::string_view name,
               const std::string& payload_json) override {
    const EventText event = encode_event(name, payload_json);
    for (const auto& session : live_sessions()) {
      if (label.empty() || session->label() == label) session->send(event);
    }
  }

  // A page that asked for batches is ours and takes the cheaper form; other clients keep the
  // record. Each form is encoded once, and only when some socket takes it.
  void deliver_display_data(std::string_view name, const core::DisplayData& data) override {
    EventText compact;
    EventText record;
    for (const auto& session : live_sessions()) {
      EventText& text = session->batch() ? compact : record;
      if (!text) text = encode_event(name, session->batch() ? data.bytes_json : data.payload_json);
      session->send_data(text, DataSpan{data.port, data.bytes, data.ts});
    }
  }

  Result<> create_window(const WindowRequest& request) override {
    // The browser opens the window itself; the bridge only learns its label.
    for (const auto& session : live_sessions()) {
      if (session->label() == request.label) {
        return Error{fmt::format("a window with label `{}` already exists", request.label)};
      }
    }
    return {};
  }

  Result<> close_window(std::string_view label) override {
    for (const auto& session : live_sessions()) {
      if (session->label() == label) session->close();
    }
    return {};
  }

  std::vector<std::string> window_labels() const override {
    std::set<std::string> labels;
    for (const auto& session : live_sessions()) labels.insert(session->label());
    return {labels.begin(), labels.end()};
  }

 private:
  std::vector<std::shared_ptr<EventSocket>> live_sessions() const {
    std::lock_guard lock(sessions_mutex_);
    std::vector<std::shared_ptr<EventSocket>> out;
    for (const auto& weak : sessions_) {
      if (auto s = weak.lock()) out.push_back(std::move(s));
    }
    return out;
  }

  void add_session(const std::shared_ptr<EventSocket>& session) {
    std::lock_guard lock(sessions_mutex_);
    sessions_.push_back(session);
  }

  void remove_session(EventSocket* session) {
    std::lock_guard lock(sessions_mutex_);
    std::erase_if(sessions_, [&](const std::weak_ptr<EventSocket>& weak) {
      auto s = weak.lock();
      return !s || s.get() == session;
    });
  }

  asio::awaitable<void> accept_loop() {
    asio::steady_timer pause(acceptor_.get_executor());
    core::AcceptErrorLog errors("vellox: bridge ");
    for (;;) {
      while (!room_.has_room()) {
        pause.expires_after(kRoomPoll);
        co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
      }
      auto [ec, socket] = co_await acceptor_.async_accept(asio::make_strand(app_.runtime()),
                                                          asio::as_tuple(asio::use_awaitable));
      if (ec == asio::error::operation_aborted) co_return;
      if (ec) {
        errors.report(ec);
        if (core::is_resource_shortage(ec)) {
          pause.expires_after(core::kAcceptPause);
          co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
        }
        continue;
      }
      auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
      auto place = room_.admit(closer_of(stream));
      auto executor = stream->get_executor();
      asio::co_spawn(executor, serve(std::move(stream), std::move(place)), asio::detached);
    }
  }

  // Closes a connection that has to make room, on its strand, unless it has ended.
  static core::ConnectionRoom::Closer closer_of(const std::shared_ptr<beast::tcp_stream>& stream) {
    return [executor = stream->get_executor(), weak = std::weak_ptr(stream)] {
      asio::post(executor, [weak] {
        beast::error_code ignored;
        if (auto stream = weak.lock()) stream->socket().close(ignored);
      });
    };
  }

  // Reads each request's header first and refuses what is not admitted before
  // any body is read; only an admitted call's body is read, within the limit.
  // The connection holds `place` in the room until it ends; it can be closed
  // to make room only while it waits on its peer: for a request header, to
  // take more of an answer it has stopped taking, or after a refusal (a peer
  // that sends requests and never reads the answers holds no place a
  // newcomer needs).
  asio::awaitable<void> serve(std::shared_ptr<beast::tcp_stream> connection,
                              core::ConnectionRoom::Place place) {
    beast::tcp_stream& stream = *connection;
    beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::string_body> parser;
      // The parser's own limit would end the connection without an answer as soon as a
      // header announces a large body; the limit is applied below, after admission.
      parser.body_limit(boost::none);
      stream.expires_after(kIdleTimeout);
      auto [ec, n] = co_await http::async_read_header(stream, buffer, parser,
                                                      asio::as_tuple(asio::use_awaitable));
      if (ec || !place.serve()) break;
      if (websocket::is_upgrade(parser.get())) {
        Request req = parser.release();
        if (auto res = open_events(stream, req)) co_await refuse(stream, place, std::move(*res));
        co_return;
      }
      if (auto refused = admission(rules_, parser.get())) {
        co_await refuse(stream, place, std::move(*refused));
        co_return;
      }
      const bool call = path_of(target_of(parser.get())).starts_with("/ipc/");
      const std::size_t limit = call ? kBodyLimit : 0;  // assets take no body
      if (parser.content_length().value_or(0) > limit) {
        Response res = too_large(parser.get(), kBodyLimit);
        co_await refuse(stream, place, std::move(res));
        co_return;
      }
      parser.body_limit(limit);
      stream.expires_after(kBodyTimeout);
      auto [bec, bn] =
          co_await http::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
      if (bec == http::error::body_limit) {
        Response res = too_large(parser.get(), kBodyLimit);
        co_await refuse(stream, place, std::move(res));
        co_return;
      }
      if (bec) break;
      Request req = parser.release();
      Response res = co_await respond(req);
      const beast::error_code wec = co_await write_answer(stream, place, res);
      if (wec || !res.keep_alive()) break;
      place.wait_again();
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  // Writes `res` part by part. While the peer takes it the connection is served; while the
  // peer takes no more of it (the system's buffers toward it are full) the connection waits on
  // its peer and may be closed to make room. A peer that takes no byte for kAnswerTimeout is
  // let go, while a large answer to a slow reader goes out whole.
  static asio::awaitable<beast::error_code> write_answer(beast::tcp_stream& stream,
                                                         core::ConnectionRoom::Place& place,
                                                         Response& res) {
    http::response_serializer<http::string_body> serializer(res);
    beast::error_code ec;
    while (!ec && !serializer.is_done()) {
      if (!takes_more_now(stream.socket())) place.wait_again();
      stream.expires_after(kAnswerTimeout);
      auto [wec, wn] =
          co_await http::async_write_some(stream, serializer, asio::as_tuple(asio::use_awaitable));
      ec = wec;
      if (!ec && !place.serve()) ec = asio::error::operation_aborted;  // closed to make room
    }
    co_return ec;
  }

  // Whether the system would take more bytes for the peer now.
  static bool takes_more_now(tcp::socket& socket) {
    pollfd writable{socket.native_handle(), POLLOUT, 0};
    return ::poll(&writable, 1, 0) == 1 && (writable.revents & POLLOUT) != 0;
  }

  // Sends a refusal and ends the connection. What the client still sends is
  // read into a small buffer and discarded, within limits, so that closing
  // does not reset the connection before the client has read the answer.
  static asio::awaitable<void> refuse(beast::tcp_stream& stream, core::ConnectionRoom::Place& place,
                                      Response res) {
    res.keep_alive(false);
    const beast::error_code wec = co_await write_answer(stream, place, res);
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (wec) co_return;
    place.wait_again();  // only the peer's close is awaited now
    std::array<char, 16 * 1024> discard{};
    std::size_t drained = 0;
    stream.expires_after(kDrainTimeout);
    while (drained < kDrainLimit) {
      auto [rec, got] = co_await stream.async_read_some(asio::buffer(discard),
                                                        asio::as_tuple(asio::use_awaitable));
      if (rec) break;
      drained += got;
    }
    stream.socket().close(ignored);
  }

  // Upgrades to an event socket, or gives the refusal to send.
  std::optional<Response> open_events(beast::tcp_stream& stream, Request& req) {
    if (auto refused = event_socket_admission(rules_, req)) return refused;
    const std::string_view target = target_of(req);
    stream.expires_never();
    auto socket = std::make_shared<EventSocket>(
        stream.release_socket(), query_value(target, "window").value_or(""),
        query_value(target, "batch") == "1", [this](EventSocket* s) { remove_session(s); });
    socket->run(std::move(req), [this](std::shared_ptr<EventSocket> s) { add_session(s); });
    return std::nullopt;
  }

  // An admitted request with its body.
  asio::awaitable<Response> respond(const Request& req) {
    const std::string_view path = path_of(target_of(req));
    if (path.starts_with("/ipc/")) {
      Response res = co_await call_response(loop_, app_, req, percent_decode(path.substr(5)));
      co_return res;
    }
    co_return asset_response(app_.context().assets, req, path);
  }

  Application& app_;
  asio::io_context loop_;
  tcp::acceptor acceptor_;
  const std::string token_;
  const uint16_t port_;
  const BridgeRequestCheck rules_;
  core::ConnectionRoom room_{kMaxConnections};  // the HTTP connections held
  mutable std::mutex sessions_mutex_;
  std::vector<std::weak_ptr<EventSocket>> sessions_;  // guarded by sessions_mutex_
};

}  // namespace

void run_bridge(Application& app, BridgeOptions options, const std::function<void()>& on_exit) {
  boost::system::error_code ec;
  tcp::acceptor acceptor(app.runtime());
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), options.port);
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "vellox: cannot listen on 127.0.0.1:%u: %s\n",
                 static_cast<unsigned>(options.port), ec.message().c_str());
    std::exit(1);
  }
  Bridge bridge(app, std::move(acceptor), new_bridge_token());
  std::printf("http://127.0.0.1:%u/?token=%s\n", static_cast<unsigned>(bridge.port()),
              bridge.token().c_str());
  std::fflush(stdout);

  app.attach(&bridge);
  asio::signal_set signals(bridge.loop(), SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code&, int) { bridge.loop().stop(); });
  auto work = asio::make_work_guard(bridge.loop());
  app.ready();
  bridge.start();
  bridge.loop().run();
  on_exit();
  // Sockets and tasks still run on the runtime; the process ends here rather
  // than tear them down under their feet.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

}  // namespace vellox::shell
