#pragma once
// A pseudo-terminal pair in raw mode standing in for a serial device: the
// program under test opens the device path (the slave side); the test writes
// and reads the master side. The test's own slave handle stays open until
// release_slave(), so the port never sees a hang-up between openings.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/unique_fd.hpp"
#include "support/eventually.hpp"

namespace vellox::testing {

class PtyPair {
 public:
  PtyPair() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    struct termios raw {};
    ::cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0)
      throw std::runtime_error("openpty failed");
    master_.reset(master);
    slave_.reset(slave);
    path_ = name;
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  }

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] int master() const { return master_.get(); }
  [[nodiscard]] bool master_open() const { return static_cast<bool>(master_); }
  // The test's own handle of the device side; -1 after release_slave().
  [[nodiscard]] int slave() const { return slave_.get(); }
  // Closes the test's handle of the device side, so that the master sees a
  // hang-up once the program's handles are closed too.
  void release_slave() { slave_.reset(); }
  // The device vanishes: the program's side sees a hang-up.
  void close_master() { master_.reset(); }

  void write(const std::vector<uint8_t>& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master(), bytes.data() + done, bytes.size() - done);
      if (n < 0) throw std::runtime_error("write to pty master failed");
      done += static_cast<std::size_t>(n);
    }
  }
  void write(std::string_view text) const { write(std::vector<uint8_t>(text.begin(), text.end())); }

  // Reads from the master until `count` bytes arrived or `limit` passed.
  [[nodiscard]] std::vector<uint8_t> read(
      std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    std::vector<uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{master(), POLLIN, 0};
      if (::poll(&pfd, 1, 20) <= 0 || (pfd.revents & POLLIN) == 0) continue;
      uint8_t buffer[4096];
      const ssize_t n = ::read(master(), buffer, sizeof buffer);
      if (n <= 0) break;
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

  // The same as read(), as text.
  [[nodiscard]] std::string read_text(
      std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    const std::vector<uint8_t> got = read(count, limit);
    return std::string(got.begin(), got.end());
  }

  // True once no handle of the device side is open any more (the master sees a
  // hang-up), within `limit`. Needs release_slave() first.
  [[nodiscard]] bool device_released(
      std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{master(), 0, 0};
      if (::poll(&pfd, 1, 10) > 0 && (pfd.revents & POLLHUP)) return true;
    }
    return false;
  }

 private:
  UniqueFd master_;
  UniqueFd slave_;
  std::string path_;
};

}  // namespace vellox::testing
