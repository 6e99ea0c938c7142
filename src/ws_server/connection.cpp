#include "ws_server/connection.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ws_server/client_requests.hpp"
#include "ws_server/loopback_origin.hpp"

namespace vellox::ws_server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kTickPeriod{33};
using ChunkReceiver = core::BroadcastChannel<records::SerialDataPayload>::Receiver;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(asio::ip::tcp::socket socket, core::AppHandle& app, ServerState state)
      : ws_(std::move(socket)),
        tick_(ws_.get_executor()),
        app_(app),
        state_(std::move(state)),
        queue_([this] { do_write(); }) {}

  void run() {
    asio::dispatch(ws_.get_executor(),
                   beast::bind_front_handler(&Connection::do_read_request, shared_from_this()));
  }

 private:
  // Handshake.

  void do_read_request() {
    http::async_read(ws_.next_layer(), buffer_, request_,
                     beast::bind_front_handler(&Connection::on_read_request, shared_from_this()));
  }

  void on_read_request(beast::error_code ec, std::size_t) {
    if (ec) return;  // never a WebSocket: ends uncounted
    auto origin = request_.find(http::field::origin);
    if (origin != request_.end() && !is_loopback_origin(origin->value())) {
      refuse_foreign_origin();
      return;
    }
    ws_.async_accept(request_,
                     beast::bind_front_handler(&Connection::on_accept, shared_from_this()));
  }

  void refuse_foreign_origin() {
    auto response = std::make_shared<http::response<http::string_body>>(http::status::forbidden,
                                                                        request_.version());
    response->set(http::field::content_type, "text/plain");
    response->keep_alive(false);
    response->body() = "Forbidden";
    response->prepare_payload();
    http::async_write(ws_.next_layer(), *response,
                      [self = shared_from_this(), response](beast::error_code, std::size_t) {
                        beast::error_code ignored;
                        self->ws_.next_layer().socket().shutdown(
                            asio::ip::tcp::socket::shutdown_both, ignored);
                      });
  }

  void on_accept(beast::error_code ec) {
    if (ec) return;  // failed handshake: no count, no event, no message
    const uint64_t count = state_.ws_client_count->fetch_add(1) + 1;
    app_.emit("ws-client-count-changed", std::to_string(count));
    chunks_.emplace(state_.serial_broadcast->subscribe());
    send_server_message(queue_, Welcome{});
    tick_start_ = Clock::now();
    schedule_tick(tick_start_);
    do_read();
  }

  // The connection's loop: frames, chunks, ticks.

  void do_read() {
    ws_.async_read(buffer_, beast::bind_front_handler(&Connection::on_read, shared_from_this()));
  }

  void on_read(beast::error_code ec, std::size_t) {
    if (ec) {
      end();
      return;
    }
    if (ws_.got_text()) {
      // Chunks that came before this request are taken first, so that an
      // unsubscribe or subscribe applies from this point in the stream.
      drain_chunks();
      const std::string text = beast::buffers_to_string(buffer_.data());
      handle_client_message(text, subscriptions_, pending_, state_, queue_);
    }
    buffer_.consume(buffer_.size());
    do_read();
  }

  void drain_chunks() {
    for (;;) {
      auto received = chunks_->try_recv();
      if (auto* chunk = std::get_if<records::SerialDataPayload>(&received)) {
        merge_chunk(subscriptions_, pending_, *chunk);
      } else if (std::holds_alternative<core::BroadcastChannel<records::SerialDataPayload>::Empty>(
                     received)) {
        return;
      }
      // Lagged: the oldest chunks are gone; go on with the oldest still held.
    }
  }

  void schedule_tick(Clock::time_point due) {
    tick_.expires_at(due);
    tick_.async_wait(beast::bind_front_handler(&Connection::on_tick, shared_from_this()));
  }

  void on_tick(beast::error_code ec) {
    if (ec || ended_) return;
    drain_chunks();
    PendingBatches batches;
    batches.swap(pending_);
    for (auto& [port, batch] : batches) {
      send_server_message(queue_,
                          Data{port, std::move(batch.data), std::move(batch.hex), batch.ts});
    }
    // Missed ticks are skipped: the next one falls on the 33 ms grid from the start.
    const auto periods = (Clock::now() - tick_start_) / kTickPeriod + 1;
    schedule_tick(tick_start_ + periods * kTickPeriod);
  }

  void end() {
    ended_ = true;
    const uint64_t count = state_.ws_client_count->fetch_sub(1) - 1;
    app_.emit("ws-client-count-changed", std::to_string(count));
    pending_.clear();
    subscriptions_.clear();
    chunks_.reset();
    tick_.cancel();
    queue_.close();
  }

  // The writer: sends queued frames in order until the queue is closed and
  // empty, or a send fails.

  void do_write() {
    if (writing_ || writer_failed_) return;
    auto frame = queue_.take();
    if (!frame) return;
    writing_ = true;
    current_ = std::move(*frame);
    ws_.text(true);
    ws_.async_write(asio::buffer(current_),
                    beast::bind_front_handler(&Connection::on_write, shared_from_this()));
  }

  void on_write(beast::error_code ec, std::size_t) {
    writing_ = false;
    if (ec) {
      // Only the writer ends; whatever is queued now or later is dropped.
      writer_failed_ = true;
      queue_.close();
      while (queue_.take()) {
      }
      return;
    }
    do_write();
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  asio::steady_timer tick_;
  Clock::time_point tick_start_;

  core::AppHandle& app_;  // outlives every connection
  ServerState state_;

  // Owned by the strand: no locks.
  std::optional<ChunkReceiver> chunks_;
  Subscriptions subscriptions_;
  PendingBatches pending_;
  OutgoingQueue queue_;
  std::string current_;  // the frame being sent
  bool writing_ = false;
  bool writer_failed_ = false;
  bool ended_ = false;
};

}  // namespace

void start_connection(asio::ip::tcp::socket socket, core::AppHandle& app, ServerState state) {
  std::make_shared<Connection>(std::move(socket), app, std::move(state))->run();
}

}  // namespace vellox::ws_server
