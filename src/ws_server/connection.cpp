#include "ws_server/connection.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serial/open_session.hpp"
#include "ws_server/client_requests.hpp"
#include "ws_server/client_seats.hpp"
#include "ws_server/fan_out.hpp"
#include "ws_server/loopback_origin.hpp"

namespace vellox::ws_server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
class Connection : public std::enable_shared_from_this<Connection>, public FanOutSubscriber {
 public:
  Connection(asio::ip::tcp::socket socket, core::AppHandle& app, ServerState state)
      : ws_(std::move(socket)),
        strand_(ws_.get_executor()),
        app_(app),
        state_(std::move(state)),
        queue_([this] { do_write(); }) {}

  // From the fan-out's tick, on any thread: the frames go into the queue on the strand.
  void deliver(std::vector<Delivery> frames) override {
    asio::post(strand_, [self = shared_from_this(), frames = std::move(frames)] {
      self->on_delivery(frames);
    });
  }

  // Takes a place among the handshakes in progress, then starts the handshake.
  void run(core::ConnectionRoom& handshakes) {
    handshake_ = handshakes.admit([weak = weak_from_this(), strand = strand_] {
      asio::post(strand, [weak] {
        if (auto self = weak.lock()) self->make_room();
      });
    });
    asio::dispatch(ws_.get_executor(),
                   beast::bind_front_handler(&Connection::do_read_request, shared_from_this()));
  }

 private:
  // Handshake.

  void do_read_request() {
    // Covers the answer too, whether the upgrade or a refusal.
    ws_.next_layer().expires_after(kHandshakeDeadline);
    http::async_read(ws_.next_layer(), buffer_, request_,
                     beast::bind_front_handler(&Connection::on_read_request, shared_from_this()));
  }

  void on_read_request(beast::error_code ec, std::size_t) {
    if (ec) return;  // never a WebSocket: ends uncounted
    auto origin = request_.find(http::field::origin);
    if (origin != request_.end() && !is_loopback_origin(origin->value())) {
      refuse(http::status::forbidden, "Forbidden");
      return;
    }
    seat_ = ClientSeats::try_take(state_.ws_client_seats);
    if (!seat_) {
      refuse(http::status::service_unavailable, "Too many clients");
      return;
    }
    ws_.async_accept(request_,
                     beast::bind_front_handler(&Connection::on_accept, shared_from_this()));
  }

  // Answers the request with `status` instead of the upgrade and ends, uncounted.
  void refuse(http::status status, std::string_view text) {
    auto response = std::make_shared<http::response<http::string_body>>(status, request_.version());
    response->set(http::field::content_type, "text/plain");
    response->keep_alive(false);
    response->body() = text;
    response->prepare_payload();
    http::async_write(ws_.next_layer(), *response,
                      [self = shared_from_this(), response](beast::error_code, std::size_t) {
                        beast::error_code ignored;
                        self->ws_.next_layer().socket().shutdown(
                            asio::ip::tcp::socket::shutdown_both, ignored);
                      });
  }

  // The handshake was not finished when a newcomer needed its place.
  void make_room() {
    beast::error_code ignored;
    ws_.next_layer().socket().close(ignored);
  }

  void on_accept(beast::error_code ec) {
    // Failed, or closed to make room: no count, no event, no message.
    if (ec || !handshake_->serve()) return;
    handshake_.reset();  // an open client takes no place among the handshakes
    // An open connection has no time limit.
    ws_.next_layer().expires_never();
    const uint64_t count = state_.ws_client_count->fetch_add(1) + 1;
    app_.emit("ws-client-count-changed", std::to_string(count));
    member_.emplace(FanOut::of(app_, state_), weak_from_this());
    send_server_message(queue_, Welcome{});
    do_read();
  }

  // The connection's loop: requests from the client; data comes from the fan-out.

  void do_read() {
    ws_.async_read(buffer_, beast::bind_front_handler(&Connection::on_read, shared_from_this()));
  }

  void on_read(beast::error_code ec, std::size_t) {
    if (ec) {
      end();
      return;
    }
    std::optional<PortWrite> write;
    if (ws_.got_text()) {
      const std::string text = beast::buffers_to_string(buffer_.data());
      write = handle_client_message(text, *member_, state_, queue_);
    }
    buffer_.consume(buffer_.size());
    if (write) {
      do_port_write(std::move(*write));
      return;
    }
    do_read();
  }

  // A send: the port's writer writes, off the runtime's threads, however long
  // the device takes; the next request is read once it has ended.
  void do_port_write(PortWrite write) {
    serial::write_port(state_, std::move(write.port), std::move(write.bytes),
                       [self = shared_from_this()](Result<> written) {
                         asio::post(self->strand_, [self, written = std::move(written)] {
                           self->on_port_write(written);
                         });
                       });
  }

  void on_port_write(const Result<>& written) {
    report_port_write(queue_, written);
    do_read();
  }

  void on_delivery(const std::vector<Delivery>& frames) {
    if (ended_) return;
    for (const auto& delivery : frames) {
      // A frame of a subscription ended since its tick is not sent.
      if (member_->wants(delivery)) queue_.try_put(delivery.frame);
    }
  }

  void end() {
    ended_ = true;
    const uint64_t count = state_.ws_client_count->fetch_sub(1) - 1;
    app_.emit("ws-client-count-changed", std::to_string(count));
    member_.reset();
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
    ws_.async_write(asio::buffer(*current_),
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
  asio::any_io_executor strand_;  // the socket's strand; constant after construction
  // A place among the handshakes in progress, held until the handshake has ended.
  std::optional<core::ConnectionRoom::Place> handshake_;
  // A seat among the open clients, from the answer to the upgrade until the connection is gone.
  std::optional<ClientSeats::Seat> seat_;

  core::AppHandle& app_;  // outlives every connection
  ServerState state_;

  // Owned by the strand: no locks.
  std::optional<FanOutMember> member_;  // from the handshake to the end
  OutgoingQueue queue_;
  Frame current_;  // the frame being sent
  bool writing_ = false;
  bool writer_failed_ = false;
  bool ended_ = false;
};

}  // namespace

void start_connection(asio::ip::tcp::socket socket, core::ConnectionRoom& handshakes,
                      core::AppHandle& app, ServerState state) {
  std::make_shared<Connection>(std::move(socket), app, std::move(state))->run(handshakes);
}

}  // namespace vellox::ws_server
