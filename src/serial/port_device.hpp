#pragma once
// One handle of an open serial device in raw mode (POSIX termios).
//
// A device is opened exclusively: the terminal's exclusive mode keeps other
// programs out, and an advisory lock keeps out other openers that honour it,
// root included (the exclusive mode does not stop root). A second open of a
// device held this way, by this program or another, fails with a text that
// contains "busy" and says that another program holds the device.
//
// try_clone() gives a second handle of the same open device; each handle may
// be used by its own thread, and the device is released (the lock dropped,
// the exclusive mode cleared) when the last handle closes.
//
// Not thread-safe per handle: one thread uses a handle at a time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/result.hpp"
#include "core/unique_fd.hpp"
#include "serial/line_settings.hpp"

namespace vellox::serial {

class PortDevice {
 public:
  // Opens `path` without becoming its controlling terminal, with the settings
  // applied and `read_timeout` as the longest wait of read(). Failures carry
  // the system's text ("No such file or directory"); a device held by another
  // opener with "Device or resource busy: another program, or another
  // instance of Vellox, holds <path>".
  [[nodiscard]] static Result<PortDevice> open(const std::string& path,
                                               const LineSettings& settings,
                                               std::chrono::milliseconds read_timeout);

  PortDevice(PortDevice&&) noexcept = default;
  PortDevice& operator=(PortDevice&&) noexcept = default;
  ~PortDevice() = default;

  // A second, independently usable handle of the same open device.
  [[nodiscard]] Result<PortDevice> try_clone() const;

  // Waits up to the read time-out for the first byte and reads what has
  // arrived, at most buffer.size() bytes. 0 means the time-out passed with
  // nothing received. A failure means the device is gone or broken (a hang-up,
  // an end of file after the device said it was readable, an I/O error).
  [[nodiscard]] Result<std::size_t> read(std::span<uint8_t> buffer);
  // The same with its own longest wait. With 0, only what has arrived already,
  // read straight away without asking first whether anything has: a hang-up
  // may then read as 0, and shows at the next read that waits.
  [[nodiscard]] Result<std::size_t> read(std::span<uint8_t> buffer,
                                         std::chrono::milliseconds timeout);

  // Writes every byte, waiting while the device's output buffer is full. Fails
  // with the system's text, or with "Write timed out" when the device takes
  // no byte at all for kWriteStallLimit (its flow control holds it back).
  [[nodiscard]] Result<> write_all(std::span<const uint8_t> bytes);
  // The same, counting in `taken` the bytes the device took, also when it fails part-way.
  [[nodiscard]] Result<> write_all(std::span<const uint8_t> bytes, std::size_t& taken);

  [[nodiscard]] Result<> set_baud_rate(uint32_t rate);
  // Discards what was received but not read yet.
  [[nodiscard]] Result<> clear_input();
  [[nodiscard]] Result<> set_break();
  [[nodiscard]] Result<> clear_break();

  static constexpr std::chrono::milliseconds kWriteStallLimit{5000};

 private:
  // Held by every handle of one open device; the last one to go clears the
  // exclusive mode before its descriptor closes (and the advisory lock with it).
  class Claim;

  PortDevice(std::shared_ptr<const Claim> claim, UniqueFd fd,
             std::chrono::milliseconds read_timeout)
      : claim_(std::move(claim)), fd_(std::move(fd)), read_timeout_(read_timeout) {}

  std::shared_ptr<const Claim> claim_;  // declared before fd_: released after it
  UniqueFd fd_;
  std::chrono::milliseconds read_timeout_;
};

}  // namespace vellox::serial
