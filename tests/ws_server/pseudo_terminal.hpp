#pragma once
// A pseudo-terminal standing in for a serial device: the program opens the
// device path; the test writes to and reads from the other side.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace vellox::ws_server::testing {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    int slave = -1;
    char name[256] = {};
    struct termios raw {};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave, name, &raw, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::close(slave);  // the program opens its own handle by path
    path_ = name;
  }
  ~PseudoTerminal() { ::close(master_); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }

  // What the device sends: all of `bytes`.
  void write(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n < 0) throw std::runtime_error("write to pseudo-terminal failed");
      done += static_cast<std::size_t>(n);
    }
  }

  // What the device received: up to `count` bytes, waiting at most `limit`.
  [[nodiscard]] std::string read(std::size_t count,
                                 std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{master_, POLLIN, 0};
      if (::poll(&pfd, 1, 20) <= 0 || (pfd.revents & POLLIN) == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  // True once the program has closed the device (no handle of it is left), within `limit`.
  [[nodiscard]] bool released(std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{master_, 0, 0};
      if (::poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLHUP)) return true;
    }
    return false;
  }

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace vellox::ws_server::testing
