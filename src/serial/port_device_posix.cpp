#include "serial/port_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>

#include "serial/port_custom_baud.hpp"
#include "serial/port_termios.hpp"
#include "serial/system_error_text.hpp"

namespace vellox::serial {

class PortDevice::Claim {
 public:
  explicit Claim(UniqueFd fd) : fd_(std::move(fd)) {}
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;
  // A pseudo-terminal keeps its exclusive mode after we close it while its
  // other side stays open, which would lock every later opener but root out.
  ~Claim() { ::ioctl(fd_.get(), TIOCNXCL); }

 private:
  UniqueFd fd_;
};

namespace {

Error last_error() { return Error{system_error_text(errno)}; }

// The held device's text: the system's own, which the opening's retries
// look for, and who holds it, which the system's text does not say.
Error held_elsewhere(const std::string& path) {
  return Error{fmt::format("{}: another program, or another instance of Vellox, holds {}",
                           system_error_text(EBUSY), path)};
}

Result<> apply_line_settings(int fd, const LineSettings& settings) {
  struct termios tio {};
  if (::tcgetattr(fd, &tio) != 0) return last_error();
  make_raw_line(tio, settings);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return last_error();
  return set_custom_baud(fd, settings.baud_rate);
}

// What has arrived on the non-blocking `fd`, without waiting.
Result<std::size_t> read_arrived(int fd, std::span<uint8_t> buffer) {
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  if (n > 0) return static_cast<std::size_t>(n);
  // A raw terminal answers 0 when nothing has arrived; a hung-up one too.
  if (n == 0 || errno == EAGAIN || errno == EINTR) return std::size_t{0};
  return last_error();
}

}  // namespace

Result<PortDevice> PortDevice::open(const std::string& path, const LineSettings& settings,
                                    std::chrono::milliseconds read_timeout) {
  // Non-blocking: a modem line without carrier would otherwise block the open itself.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  // Busy: another opener holds the terminal's exclusive mode.
  if (!fd) return errno == EBUSY ? held_elsewhere(path) : last_error();
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return held_elsewhere(path);
    return last_error();
  }
  if (::ioctl(fd.get(), TIOCEXCL) != 0) return last_error();
  UniqueFd claim_fd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!claim_fd) return last_error();
  auto claim = std::make_shared<const Claim>(std::move(claim_fd));
  if (auto applied = apply_line_settings(fd.get(), settings); !applied) return applied.error();
  return PortDevice(std::move(claim), std::move(fd), read_timeout);
}

Result<PortDevice> PortDevice::try_clone() const {
  UniqueFd fd(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
  if (!fd) return last_error();
  return PortDevice(claim_, std::move(fd), read_timeout_);
}

Result<std::size_t> PortDevice::read(std::span<uint8_t> buffer) {
  return read(buffer, read_timeout_);
}

Result<std::size_t> PortDevice::read(std::span<uint8_t> buffer, std::chrono::milliseconds timeout) {
  // The descriptor does not block, so a read that may not wait needs no poll
  // first: one system call per chunk while data streams in.
  if (timeout.count() <= 0) return read_arrived(fd_.get(), buffer);
  pollfd pfd{fd_.get(), POLLIN, 0};
  const int ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
  if (ready < 0) return errno == EINTR ? Result<std::size_t>(std::size_t{0}) : last_error();
  if (ready == 0) return std::size_t{0};
  if ((pfd.revents & POLLIN) == 0) {
    // Hang-up or error without data: on Linux this is how a vanished device shows.
    if (pfd.revents & POLLNVAL) return Error{system_error_text(EBADF)};
    return Error{system_error_text(EIO)};
  }
  const ssize_t n = ::read(fd_.get(), buffer.data(), buffer.size());
  if (n > 0) return static_cast<std::size_t>(n);
  // Readable but nothing to read is an end of file: the other side is gone.
  if (n == 0) return Error{system_error_text(EIO)};
  if (errno == EAGAIN || errno == EINTR) return std::size_t{0};
  return last_error();
}

Result<> PortDevice::write_all(std::span<const uint8_t> bytes) {
  std::size_t taken = 0;
  return write_all(bytes, taken);
}

Result<> PortDevice::write_all(std::span<const uint8_t> bytes, std::size_t& taken) {
  taken = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      taken += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return last_error();
    pollfd pfd{fd_.get(), POLLOUT, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(kWriteStallLimit.count()));
    if (ready < 0 && errno != EINTR) return last_error();
    if (ready == 0) return Error{"Write timed out"};
    if (ready > 0 && (pfd.revents & POLLOUT) == 0) return Error{system_error_text(EIO)};
  }
  return {};
}

Result<> PortDevice::set_baud_rate(uint32_t rate) { return set_custom_baud(fd_.get(), rate); }

Result<> PortDevice::clear_input() {
  if (::tcflush(fd_.get(), TCIFLUSH) != 0) return last_error();
  return {};
}

Result<> PortDevice::set_break() {
  if (::ioctl(fd_.get(), TIOCSBRK) != 0) return last_error();
  return {};
}

Result<> PortDevice::clear_break() {
  if (::ioctl(fd_.get(), TIOCCBRK) != 0) return last_error();
  return {};
}

}  // namespace vellox::serial
