/*
 * Drives a WebSocket connection from two threads: a client thread that runs the io_context and a
 * test thread that blocks for results. Writes are posted to the client thread and report back
 * through a promise. A read loop there sorts messages into queues that the test thread drains
 * under one mutex and condition variable. The connection must be made before anything else is
 * called. The free functions at the end work on plain TCP with their own short-lived io_context.
 */
#include "ws_test_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace vellox::ws_server::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class WsTestClient::Impl {
 public:
  Impl() : ws_(ioc_) {}

  // The thread uses the other members, so it is joined before they are destroyed. It isn't
  // joinable when the TCP connect failed, since connect() returns before starting it.
  ~Impl() {
    ioc_.stop();
    if (thread_.joinable()) thread_.join();
  }

  bool connect(uint16_t port, const std::optional<std::string>& origin, Reading reading) {
    beast::error_code ec;
    ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return false;
    // Set before the handshake because the decorator edits the upgrade request.
    ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& req) {
      if (origin) req.set(beast::http::field::origin, *origin);
    }));
    std::promise<beast::error_code> done;
    ws_.async_handshake("127.0.0.1", "/", [&done](beast::error_code e) { done.set_value(e); });
    thread_ = std::thread([this] {
      // Without the guard, run() would return as soon as no handler was pending, as with a paused
      // client after its handshake, and later posts would never run.
      auto guard = asio::make_work_guard(ioc_);
      ioc_.run();
    });
    auto result = done.get_future();
    // get() is reached only when the result is ready, so it can't block past the deadline; a set
    // error code counts as true.
    if (result.wait_for(5s) != std::future_status::ready || result.get()) return false;
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      if (kind == websocket::frame_type::pong) push(pongs_, std::string(payload));
    });
    if (reading == Reading::On) asio::post(ioc_, [this] { do_read(); });
    return true;
  }

  template <class Op>
  bool write(Op op) {
    std::promise<beast::error_code> done;
    // The operation starts on the client's thread, where the read loop also uses the stream. The
    // handler's `auto...` swallows the byte count that async_write passes and that ping and close
    // don't.
    asio::post(ioc_, [&] { op([&done](beast::error_code e, auto...) { done.set_value(e); }); });
    auto result = done.get_future();
    return result.wait_for(5s) == std::future_status::ready && !result.get();
  }

  bool send(const std::string& payload, bool text) {
    return write([&](auto handler) {
      // Sets the type of the next message, so it must come before the write.
      ws_.text(text);
      ws_.async_write(asio::buffer(payload), handler);
    });
  }

  bool ping(const std::string& payload) {
    return write(
        [&](auto handler) { ws_.async_ping(websocket::ping_data(payload.c_str()), handler); });
  }

  void close() {
    write([&](auto handler) { ws_.async_close(websocket::close_code::normal, handler); });
    // The read loop sets closed_ when its pending read fails. A paused client has no such read, so
    // this waits the full 2 s.
    wait_closed(2s);
  }

  std::optional<std::string> next(std::deque<std::string>& queue,
                                  std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return !queue.empty(); })) return std::nullopt;
    std::string out = std::move(queue.front());
    queue.pop_front();
    return out;
  }

  // Must not be called from on_text: it would wait on the client's thread for a task that only
  // this thread can run.
  void stream_texts(std::function<void(std::string_view)> on_text) {
    std::promise<void> done;
    asio::post(ioc_, [&] {
      std::deque<std::string> waiting;
      {
        std::lock_guard lock(mutex_);
        waiting.swap(texts_);
      }
      // Runs without the lock, and no read handler can run in between, so waiting texts keep their
      // place ahead of new ones.
      for (const auto& text : waiting) on_text(text);
      on_text_ = std::move(on_text);
      done.set_value();
    });
    done.get_future().wait();
  }

  bool wait_closed(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return closed_; });
  }

  std::deque<std::string> texts_, binaries_, pongs_;  // guarded by mutex_

 private:
  void do_read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
      // An orderly close also arrives as an error; the loop ends here and closed_ stays true.
      if (ec) {
        {
          std::lock_guard lock(mutex_);
          closed_ = true;
        }
        changed_.notify_all();
        return;
      }
      if (ws_.got_text() && on_text_) {
        const auto bytes = buffer_.data();
        // The view points into buffer_ and is valid only during the call.
        on_text_(std::string_view(static_cast<const char*>(bytes.data()), bytes.size()));
      } else {
        push(ws_.got_text() ? texts_ : binaries_, beast::buffers_to_string(buffer_.data()));
      }
      // async_read appends to the buffer, so the old message must go before the next read.
      buffer_.consume(buffer_.size());
      do_read();
    });
  }

  void push(std::deque<std::string>& queue, std::string item) {
    {
      std::lock_guard lock(mutex_);
      queue.push_back(std::move(item));
    }
    // Wakes all waiters because the three queues and closed_ share one condition variable.
    changed_.notify_all();
  }

  asio::io_context ioc_;
  // Declared after ioc_, which it is built on and must not outlive.
  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer buffer_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;                            // guarded by mutex_
  std::function<void(std::string_view)> on_text_;  // the client's thread only
};

std::unique_ptr<WsTestClient> WsTestClient::connect(uint16_t port,
                                                    std::optional<std::string> origin,
                                                    Reading reading) {
  auto impl = std::make_unique<Impl>();
  if (!impl->connect(port, origin, reading)) return nullptr;
  return std::unique_ptr<WsTestClient>(new WsTestClient(std::move(impl)));
}

WsTestClient::WsTestClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, as unique_ptr needs to delete it.
WsTestClient::~WsTestClient() = default;

bool WsTestClient::send_text(const std::string& text) { return impl_->send(text, true); }
bool WsTestClient::send_binary(const std::string& bytes) { return impl_->send(bytes, false); }
bool WsTestClient::ping(const std::string& payload) { return impl_->ping(payload); }
void WsTestClient::close() { impl_->close(); }

void WsTestClient::stream_texts(std::function<void(std::string_view)> on_text) {
  impl_->stream_texts(std::move(on_text));
}
std::optional<std::string> WsTestClient::next_text(std::chrono::milliseconds timeout) {
  return impl_->next(impl_->texts_, timeout);
}
std::optional<std::string> WsTestClient::next_binary(std::chrono::milliseconds timeout) {
  return impl_->next(impl_->binaries_, timeout);
}
std::optional<std::string> WsTestClient::next_pong(std::chrono::milliseconds timeout) {
  return impl_->next(impl_->pongs_, timeout);
}
bool WsTestClient::wait_closed(std::chrono::milliseconds timeout) {
  return impl_->wait_closed(timeout);
}

std::string raw_exchange(uint16_t port, const std::string& request,
                         std::chrono::milliseconds timeout) {
  asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  beast::error_code ec;
  stream.socket().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  if (ec) return {};
  asio::write(stream.socket(), asio::buffer(request), ec);
  std::string answer;
  char chunk[4096];
  std::function<void()> read_more = [&] {
    // The deadline restarts for each read, so it limits silence, not the whole exchange: with 2 s,
    // chunks at 1.5 s and 3 s are both kept.
    stream.expires_after(timeout);
    stream.async_read_some(asio::buffer(chunk), [&](beast::error_code e, std::size_t n) {
      answer.append(chunk, n);
      if (!e) read_more();
    });
  };
  read_more();
  // Returns once a read fails or times out, as no further read is queued then.
  ioc.run();
  return answer;
}

uint16_t free_port() {
  asio::io_context ioc;
  // Port 0 lets the system choose; the acceptor releases the port on return.
  tcp::acceptor acceptor(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return acceptor.local_endpoint().port();
}

bool tcp_connects(const std::string& address, uint16_t port) {
  asio::io_context ioc;
  tcp::socket socket(ioc);
  beast::error_code ec;
  socket.connect(tcp::endpoint(asio::ip::make_address(address), port), ec);
  return !ec;
}

}  // namespace vellox::ws_server::testing
