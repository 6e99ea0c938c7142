/*
 * Writes queued events to one WebSocket in a chain: a push that reports itself first posts
 * do_write to the socket's executor, and each finished write starts the next until the outbox
 * yields nothing. The pending handlers hold shared pointers to the socket, so it must be owned by
 * one before run is called. A read loop runs beside the writes and reports the end of the
 * connection.
 */
#include "shell/bridge_event_socket.hpp"

#include <boost/asio/post.hpp>

#include <utility>

namespace vellox::shell::bridge {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

EventSocket::EventSocket(asio::ip::tcp::socket socket, std::string label, bool batch,
                         std::function<void(EventSocket*)> on_close)
    : ws_(std::move(socket)),
      label_(std::move(label)),
      batch_(batch),
      on_close_(std::move(on_close)) {}

void EventSocket::run(Request req, std::function<void(std::shared_ptr<EventSocket>)> on_open) {
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  on_open_ = std::move(on_open);
  ws_.async_accept(req, beast::bind_front_handler(&EventSocket::on_accept, shared_from_this()));
}

void EventSocket::on_accept(beast::error_code ec) {
  auto on_open = std::exchange(on_open_, {});
  // A failed upgrade calls neither on_open nor on_close_.
  if (ec) return;
  on_open(shared_from_this());
  do_read();
}

void EventSocket::send(EventText event) { flush_if(outbox_.push(std::move(event))); }

void EventSocket::send_data(EventText event, DataSpan span) {
  flush_if(outbox_.push_data(std::move(event), std::move(span)));
}

void EventSocket::flush_if(bool first) {
  if (first) asio::post(ws_.get_executor(), [self = shared_from_this()] { self->do_write(); });
}

void EventSocket::close() {
  asio::post(ws_.get_executor(), [self = shared_from_this()] {
    self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {});
  });
}

void EventSocket::do_read() {
  ws_.async_read(buffer_, beast::bind_front_handler(&EventSocket::on_read, shared_from_this()));
}

void EventSocket::on_read(beast::error_code ec, std::size_t) {
  if (ec) {
    outbox_.close();
    // The owner hears of the end from here alone; a failed write just closes the outbox.
    return on_close_(this);
  }
  buffer_.clear();
  do_read();
}

void EventSocket::do_write() {
  const auto batch = outbox_.take(batch_ ? kOutboxBatchBytes : 0);
  if (batch.empty()) return;
  // async_write only refers to these bytes, so they stay untouched until on_write.
  frame_.clear();
  if (batch_) frame_ += '[';
  for (const auto& event : batch) {
    // In a batch the frame holds just '[' (size 1) before the first event, so no comma is written;
    // the second finds it longer, giving [a,b].
    if (frame_.size() > 1) frame_ += ',';
    frame_ += *event;
  }
  if (batch_) frame_ += ']';
  ws_.text(true);
  ws_.async_write(asio::buffer(frame_),
                  beast::bind_front_handler(&EventSocket::on_write, shared_from_this()));
}

void EventSocket::on_write(beast::error_code ec, std::size_t) {
  if (ec) return outbox_.close();
  do_write();
}

}  // namespace vellox::shell::bridge
