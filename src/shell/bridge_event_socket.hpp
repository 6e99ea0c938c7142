#pragma once
// One window's event socket (GET /events, upgraded). Events from any thread
// wait in its outbox and are written in order, one frame out at a time: a
// batch (a JSON array) when the page asked for batches, else one event per
// frame. The page sends nothing, so reads only notice the close. The socket
// lives while an operation of it is pending.

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include <functional>
#include <memory>
#include <string>

#include "shell/bridge_http.hpp"
#include "shell/event_outbox.hpp"

namespace vellox::shell::bridge {

class EventSocket : public std::enable_shared_from_this<EventSocket> {
 public:
  // `on_close` runs on the socket's strand once the page is gone.
  EventSocket(boost::asio::ip::tcp::socket socket, std::string label, bool batch,
              std::function<void(EventSocket*)> on_close);

  [[nodiscard]] const std::string& label() const { return label_; }
  // Whether the page asked for batches (and so takes display data in its cheaper form).
  [[nodiscard]] bool batch() const { return batch_; }

  // Completes the upgrade of `req`; `on_open` runs once the socket is open.
  void run(Request req, std::function<void(std::shared_ptr<EventSocket>)> on_open);

  // Any thread; never waits on the page.
  void send(EventText event);
  void send_data(EventText event, DataSpan span);

  // Any thread: closes the socket as a window closes.
  void close();

 private:
  void on_accept(boost::beast::error_code ec);
  void do_read();
  void on_read(boost::beast::error_code ec, std::size_t);
  void do_write();
  void on_write(boost::beast::error_code ec, std::size_t);
  void flush_if(bool first);

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  const std::string label_;
  const bool batch_;
  std::function<void(std::shared_ptr<EventSocket>)> on_open_;  // until the upgrade completes
  std::function<void(EventSocket*)> on_close_;
  EventOutbox outbox_;
  std::string frame_;  // the frame being written; on the strand only
};

}  // namespace vellox::shell::bridge
