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

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "core/accept_pause.hpp"
#include "shell/asset_table.hpp"
#include "shell/event_outbox.hpp"

namespace vellox::shell {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

// The limits below are listed in the README's bridge section.
// The largest call body; only admitted calls have their body read at all.
constexpr std::size_t kBodyLimit = 16 * 1024 * 1024;
// HTTP connections served at once (event sockets not counted); more wait to be accepted.
constexpr int kMaxConnections = 64;
// A connection that sends no request header within this time is closed.
constexpr auto kIdleTimeout = std::chrono::seconds(15);
// The time an admitted call has to send its body.
constexpr auto kBodyTimeout = std::chrono::seconds(60);
// After a refusal the connection reads and discards at most this much of an
// unread body, for at most this long, so the client sees the answer, then closes.
constexpr std::size_t kDrainLimit = 8 * 1024 * 1024;
constexpr auto kDrainTimeout = std::chrono::seconds(1);

std::optional<std::string_view> header(const Request& req, http::field field) {
  auto it = req.find(field);
  if (it == req.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

std::optional<std::string_view> header(const Request& req, std::string_view name) {
  auto it = req.find(beast::string_view(name.data(), name.size()));
  if (it == req.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

// The value of `key` in the query of `target`, percent-decoded.
std::optional<std::string> query_value(std::string_view target, std::string_view key) {
  const auto q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    if (percent_decode(pair.substr(0, eq)) == key) {
      return eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::string_view path_of(std::string_view target) {
  return target.substr(0, target.find_first_of("?#"));
}

Response text_response(const Request& req, http::status status, std::string body,
                       std::string_view content_type) {
  Response res{status, req.version()};
  res.set(http::field::content_type, beast::string_view(content_type.data(), content_type.size()));
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

Response too_large(const Request& req) {
  return text_response(req, http::status::payload_too_large,
                       fmt::format("the body exceeds {} bytes", kBodyLimit), "text/plain");
}

Response refusal(const Request& req, BridgeRequestCheck::Verdict verdict) {
  if (verdict == BridgeRequestCheck::Verdict::Unauthorized) {
    return text_response(req, http::status::unauthorized, "missing or wrong token", "text/plain");
  }
  return text_response(req, http::status::forbidden, "foreign origin or host", "text/plain");
}

// One window's event socket. Events from any thread wait in its outbox and are
// written in order, one frame out at a time: a batch (a JSON array) when the
// page asked for batches, else one event per frame. The page sends nothing, so
// reads only notice the close.
class EventSession : public std::enable_shared_from_this<EventSession> {
 public:
  EventSession(tcp::socket socket, std::string label, bool batch,
               std::function<void(EventSession*)> on_close)
      : ws_(std::move(socket)),
        label_(std::move(label)),
        batch_(batch),
        on_close_(std::move(on_close)) {}

  const std::string& label() const { return label_; }

  void run(Request req, std::function<void(std::shared_ptr<EventSession>)> on_open) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(
        req, [self = shared_from_this(), on_open = std::move(on_open)](beast::error_code ec) {
          if (ec) return;
          on_open(self);
          self->do_read();
        });
  }

  // Any thread; never waits on the page.
  void send(EventText event, bool display_data) {
    if (outbox_.push(std::move(event), display_data)) {
      asio::post(ws_.get_executor(), [self = shared_from_this()] { self->do_write(); });
    }
  }

  void close() {
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {});
    });
  }

 private:
  void do_read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        self->outbox_.close();
        return self->on_close_(self.get());
      }
      self->buffer_.clear();
      self->do_read();
    });
  }

  void do_write() {
    const auto batch = outbox_.take(batch_ ? kOutboxBatchBytes : 0);
    if (batch.empty()) return;
    frame_.clear();
    if (batch_) frame_ += '[';
    for (const auto& event : batch) {
      if (frame_.size() > 1) frame_ += ',';
      frame_ += *event;
    }
    if (batch_) frame_ += ']';
    ws_.text(true);
    ws_.async_write(asio::buffer(frame_),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      if (ec) return self->outbox_.close();
                      self->do_write();
                    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  const std::string label_;
  const bool batch_;
  std::function<void(EventSession*)> on_close_;
  EventOutbox outbox_;
  std::string frame_;  // the frame being written; on the strand only
};

// The reply of one call, carried back from the event-loop thread to the connection.
struct Reply {
  bool ok = false;
  std::string body;
};

class Bridge;

// A call waiting for the event-loop thread.
struct PendingCall {
  std::string command;
  std::optional<nlohmann::json> payload;
  std::string window;
};

// Hands a pending call to the event-loop thread; its answer resumes the connection.
struct StartCall {
  Bridge* bridge;
  PendingCall* pending;  // lives in the waiting coroutine's frame until the answer
  template <class Handler>
  void operator()(Handler&& handler) const;
};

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

  void deliver(std::string_view label, std::string_view name, const std::string& payload_json,
               Droppable droppable) override {
    const EventText event = encode_event(name, payload_json);
    const bool display_data = droppable == Droppable::Yes;
    for (const auto& session : live_sessions()) {
      if (label.empty() || session->label() == label) session->send(event, display_data);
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
  std::vector<std::shared_ptr<EventSession>> live_sessions() const {
    std::lock_guard lock(sessions_mutex_);
    std::vector<std::shared_ptr<EventSession>> out;
    for (const auto& weak : sessions_) {
      if (auto s = weak.lock()) out.push_back(std::move(s));
    }
    return out;
  }

  void add_session(const std::shared_ptr<EventSession>& session) {
    std::lock_guard lock(sessions_mutex_);
    sessions_.push_back(session);
  }

  void remove_session(EventSession* session) {
    std::lock_guard lock(sessions_mutex_);
    std::erase_if(sessions_, [&](const std::weak_ptr<EventSession>& weak) {
      auto s = weak.lock();
      return !s || s.get() == session;
    });
  }

  asio::awaitable<void> accept_loop() {
    asio::steady_timer pause(acceptor_.get_executor());
    core::AcceptErrorLog errors("vellox: bridge ");
    for (;;) {
      while (open_connections_.load() >= kMaxConnections) {
        pause.expires_after(std::chrono::milliseconds(20));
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
      ++open_connections_;
      auto executor = socket.get_executor();
      asio::co_spawn(executor, serve(std::move(socket)), asio::detached);
    }
  }

  // Counts one served connection for the cap while it lives.
  struct ConnectionSlot {
    std::atomic<int>& open;
    ~ConnectionSlot() { --open; }
  };

  // Reads each request's header first and refuses what is not admitted before
  // any body is read; only an admitted call's body is read, within the limit.
  asio::awaitable<void> serve(tcp::socket socket) {
    ConnectionSlot slot{open_connections_};
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::string_body> parser;
      // The parser's own limit would end the connection without an answer as soon as a
      // header announces a large body; the limit is applied below, after admission.
      parser.body_limit(boost::none);
      stream.expires_after(kIdleTimeout);
      auto [ec, n] = co_await http::async_read_header(stream, buffer, parser,
                                                      asio::as_tuple(asio::use_awaitable));
      if (ec) break;
      if (websocket::is_upgrade(parser.get())) {
        Request req = parser.release();
        if (auto res = open_events(stream, req)) co_await refuse(stream, std::move(*res));
        co_return;
      }
      if (auto refused = admission(parser.get())) {
        co_await refuse(stream, std::move(*refused));
        co_return;
      }
      const bool call = path_of(target_of(parser.get())).starts_with("/ipc/");
      const std::size_t limit = call ? kBodyLimit : 0;  // assets take no body
      if (parser.content_length().value_or(0) > limit) {
        Response res = too_large(parser.get());
        co_await refuse(stream, std::move(res));
        co_return;
      }
      parser.body_limit(limit);
      stream.expires_after(kBodyTimeout);
      auto [bec, bn] =
          co_await http::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
      if (bec == http::error::body_limit) {
        Response res = too_large(parser.get());
        co_await refuse(stream, std::move(res));
        co_return;
      }
      if (bec) break;
      Request req = parser.release();
      Response res = co_await respond(req);
      auto [wec, wn] = co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
      if (wec || !res.keep_alive()) break;
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  // Sends a refusal and ends the connection. What the client still sends is
  // read into a small buffer and discarded, within limits, so that closing
  // does not reset the connection before the client has read the answer.
  static asio::awaitable<void> refuse(beast::tcp_stream& stream, Response res) {
    res.keep_alive(false);
    auto [wec, wn] = co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    // A response that ends its connection reports end_of_stream once written.
    if (wec && wec != http::error::end_of_stream) co_return;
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

  static std::string_view target_of(const Request& req) {
    return {req.target().data(), req.target().size()};
  }

  // The refusal for a request, judged by its header alone; nothing when admitted.
  std::optional<Response> admission(const Request& req) const {
    const std::string_view path = path_of(target_of(req));
    if (!rules_.host_ok(header(req, http::field::host).value_or(""))) {
      return refusal(req, BridgeRequestCheck::Verdict::Forbidden);
    }
    if (path.starts_with("/ipc/")) {
      if (req.method() != http::verb::post) {
        return text_response(req, http::status::method_not_allowed, "use POST", "text/plain");
      }
      const auto verdict =
          rules_.check(header(req, http::field::host).value_or(""),
                       header(req, http::field::origin), header(req, "X-Vellox-Token"));
      if (verdict != BridgeRequestCheck::Verdict::Admit) return refusal(req, verdict);
      return std::nullopt;
    }
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
      return text_response(req, http::status::method_not_allowed, "not allowed", "text/plain");
    }
    if (auto origin = header(req, http::field::origin); origin && !rules_.origin_ok(*origin)) {
      return refusal(req, BridgeRequestCheck::Verdict::Forbidden);
    }
    return std::nullopt;
  }

  // Upgrades to an event socket, or gives the refusal to send.
  std::optional<Response> open_events(beast::tcp_stream& stream, Request& req) {
    const std::string_view target(req.target().data(), req.target().size());
    if (path_of(target) != "/events") {
      return text_response(req, http::status::not_found, "not found", "text/plain");
    }
    const auto token = query_value(target, "token");
    const auto verdict =
        rules_.check(header(req, http::field::host).value_or(""), header(req, http::field::origin),
                     token ? std::optional<std::string_view>(*token) : std::nullopt);
    if (verdict != BridgeRequestCheck::Verdict::Admit) return refusal(req, verdict);
    stream.expires_never();
    auto session = std::make_shared<EventSession>(
        stream.release_socket(), query_value(target, "window").value_or(""),
        query_value(target, "batch") == "1", [this](EventSession* s) { remove_session(s); });
    session->run(std::move(req), [this](std::shared_ptr<EventSession> s) { add_session(s); });
    return std::nullopt;
  }

  // An admitted request with its body.
  asio::awaitable<Response> respond(const Request& req) {
    const std::string_view path = path_of(target_of(req));
    if (path.starts_with("/ipc/")) {
      std::string command = percent_decode(path.substr(5));
      Response res = co_await call(req, std::move(command));
      co_return res;
    }
    co_return asset(req, path);
  }

  Response asset(const Request& req, std::string_view path) {
    const AssetTable& table = app_.context().assets;
    if (table.empty()) {
      return text_response(req, http::status::ok, std::string(missing_ui_page()), "text/html");
    }
    auto served = serve_asset(table, path);
    if (!served) return text_response(req, http::status::not_found, "not found", "text/plain");
    Response res =
        text_response(req, http::status::ok, std::move(served->bytes), served->content_type);
    if (req.method() == http::verb::head) res.body().clear();
    return res;
  }

  asio::awaitable<Response> call(const Request& req, std::string command) {
    std::optional<nlohmann::json> payload;
    const auto type = header(req, http::field::content_type).value_or("");
    if (type.starts_with("application/octet-stream")) {
      payload = std::nullopt;  // raw bytes
    } else if (req.body().empty()) {
      payload = nlohmann::json::object();
    } else {
      auto parsed = nlohmann::json::parse(req.body(), nullptr, false);
      if (parsed.is_discarded()) {
        co_return text_response(req, http::status::bad_request,
                                nlohmann::json("the call's body is not JSON").dump(),
                                "application/json");
      }
      payload = std::move(parsed);
    }
    // Only trivially destructible values appear inside the co_await expression below:
    // g++ 12 mis-destroys lambda captures and temporaries there.
    PendingCall pending{std::move(command), std::move(payload),
                        std::string(header(req, "X-Vellox-Window").value_or(""))};
    Reply reply = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Reply)>(
        StartCall{this, &pending}, asio::use_awaitable);
    co_return text_response(req, reply.ok ? http::status::ok : http::status::bad_request,
                            std::move(reply.body), "application/json");
  }

  friend struct StartCall;

  Application& app_;
  asio::io_context loop_;
  tcp::acceptor acceptor_;
  const std::string token_;
  const uint16_t port_;
  const BridgeRequestCheck rules_;
  std::atomic<int> open_connections_{0};  // HTTP connections being served
  mutable std::mutex sessions_mutex_;
  std::vector<std::weak_ptr<EventSession>> sessions_;  // guarded by sessions_mutex_
};

template <class Handler>
void StartCall::operator()(Handler&& handler) const {
  auto shared = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
  auto executor = asio::get_associated_executor(*shared);
  core::Responder responder([shared, executor](core::Answer answer) {
    Reply r =
        answer ? Reply{true, std::move(*answer)}
               : Reply{false, nlohmann::json(answer.error().text)
                                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    asio::post(executor, [shared, r = std::move(r)]() mutable { (*shared)(std::move(r)); });
  });
  PageCall call{
      std::move(pending->command), std::move(pending->payload), pending->window, pending->window,
      PageOrigin::own(),           std::move(responder)};
  Bridge* target = bridge;
  asio::post(target->loop_, [target, call = std::move(call)]() mutable {
    target->app_.handle_page_call(std::move(call));
  });
}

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
