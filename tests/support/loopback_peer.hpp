#pragma once
// Plain TCP peers on 127.0.0.1 for tests and benchmarks that play a client
// byte by byte: a crowd of connections that never finish their request, and
// single requests whose answers are read with a deadline; with them, what a
// server process holds (descriptors, resident memory). Blocking calls on the
// caller's thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unique_fd.hpp"

namespace vellox::testing {

// A connection to 127.0.0.1:`port`; empty when it fails.
inline UniqueFd connect_loopback(uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return fd;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
  return fd;
}

inline bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads one HTTP answer from `fd`: its head, then as many body bytes as its
// Content-Length gives (none without one). Empty when the answer is not
// complete by `deadline` or the connection ends first.
inline std::optional<std::string> read_answer(int fd,
                                              std::chrono::steady_clock::time_point deadline) {
  std::string got;
  std::optional<std::size_t> whole;
  while (!whole || got.size() < *whole) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    got.append(buffer, static_cast<std::size_t>(n));
    const auto head_end = got.find("\r\n\r\n");
    if (whole || head_end == std::string::npos) continue;
    std::size_t body = 0;
    const auto field = got.find("\r\nContent-Length: ");
    if (field != std::string::npos && field < head_end) {
      const char* digits = got.data() + field + 18;
      std::from_chars(digits, got.data() + head_end, body);
    }
    whole = head_end + 4 + body;
  }
  return got;
}

// Sends `request` on a new connection and reads its answer (see read_answer).
inline std::optional<std::string> exchange(uint16_t port, std::string_view request,
                                           std::chrono::steady_clock::time_point deadline) {
  UniqueFd fd = connect_loopback(port);
  if (!fd || !send_all(fd.get(), request)) return std::nullopt;
  return read_answer(fd.get(), deadline);
}

// The start of a request that is never finished: a request line and a Host
// header, but never the blank line that ends the header.
inline std::string unfinished_request(uint16_t port) {
  return "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

// A WebSocket upgrade of `target` with a fixed key.
inline std::string websocket_upgrade(uint16_t port, std::string_view target) {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

// A bridge call of `command` from window "main" with `body` as its arguments.
inline std::string bridge_call(uint16_t port, std::string_view token, std::string_view command,
                               std::string_view body) {
  return "POST /ipc/" + std::string(command) +
         " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nX-Vellox-Token: " + std::string(token) +
         "\r\nX-Vellox-Window: main\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + std::string(body);
}

// `count` connections to `port` that each send `opening` and then nothing.
// They stay open on this side until the crowd goes.
class IdleCrowd {
 public:
  IdleCrowd(uint16_t port, std::size_t count, std::string_view opening) {
    for (std::size_t i = 0; i < count; ++i) {
      UniqueFd fd = connect_loopback(port);
      if (!fd || !send_all(fd.get(), opening)) break;
      peers_.push_back(std::move(fd));
    }
  }
  [[nodiscard]] std::size_t size() const { return peers_.size(); }

 private:
  std::vector<UniqueFd> peers_;
};

// What a process holds.
struct ProcessFigures {
  std::size_t descriptors = 0;  // entries of /proc/<pid>/fd
  std::size_t rss_kib = 0;      // VmRSS of /proc/<pid>/status
};

inline ProcessFigures figures_of(pid_t pid) {
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  ProcessFigures figures;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(proc / "fd", ec), end; !ec && it != end;
       it.increment(ec)) {
    ++figures.descriptors;
  }
  std::ifstream status(proc / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) figures.rss_kib = std::stoul(line.substr(6));
  }
  return figures;
}

}  // namespace vellox::testing
