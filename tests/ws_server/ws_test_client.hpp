#pragma once
// A real WebSocket client on loopback for tests. Its own thread reads every
// frame into a queue; the test thread sends and waits for messages with a
// deadline, so a missing message fails the test instead of hanging it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vellox::ws_server::testing {

using namespace std::chrono_literals;

class WsTestClient {
 public:
  // Paused: the client never reads after the handshake, like a stuck peer.
  enum class Reading { On, Paused };

  // Connects to 127.0.0.1:`port` and completes the handshake, sending
  // `origin` as the Origin header when given. Null when either fails.
  static std::unique_ptr<WsTestClient> connect(uint16_t port,
                                               std::optional<std::string> origin = std::nullopt,
                                               Reading reading = Reading::On);
  ~WsTestClient();

  // Each returns once the frame is written; false when writing failed.
  bool send_text(const std::string& text);
  bool send_binary(const std::string& bytes);
  bool ping(const std::string& payload);
  // Sends a close frame and waits for the server's answer to it.
  void close();

  // From now on every text message, those already waiting first, goes to
  // `on_text` on the client's own thread instead of into the queue, so a
  // reader that checks as it goes holds no more than one message.
  void stream_texts(std::function<void(std::string_view)> on_text);

  // The next text message, or none by the deadline.
  std::optional<std::string> next_text(std::chrono::milliseconds timeout = 5s);
  // The next non-text message, or none by the deadline.
  std::optional<std::string> next_binary(std::chrono::milliseconds timeout = 5s);
  // The payload of the next pong, or none by the deadline.
  std::optional<std::string> next_pong(std::chrono::milliseconds timeout = 5s);
  // True once the connection has ended (read error or close).
  bool wait_closed(std::chrono::milliseconds timeout = 5s);

  class Impl;

 private:
  explicit WsTestClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Sends `request` on a plain TCP connection to 127.0.0.1:`port` and returns
// everything the server answers until it closes or `timeout` passes.
std::string raw_exchange(uint16_t port, const std::string& request,
                         std::chrono::milliseconds timeout = 2s);

// A port that was free a moment ago on 127.0.0.1.
uint16_t free_port();

// True when a TCP connection to `address`:`port` succeeds.
bool tcp_connects(const std::string& address, uint16_t port);

}  // namespace vellox::ws_server::testing
