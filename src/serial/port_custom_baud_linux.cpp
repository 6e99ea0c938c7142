/*
 * Reads the device's current termios2, changes only its speed fields and writes it back, so the
 * raw-mode flags set before stay as they were.
 */
#include "serial/port_custom_baud.hpp"

// Only the kernel's termios here; <termios.h> would redefine struct termios.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <string>

#include "serial/system_error_text.hpp"

namespace vellox::serial {
namespace {

Error system_error() { return Error{system_error_text(errno)}; }

}  // namespace

Result<> set_custom_baud(int fd, uint32_t rate) {
  struct termios2 tio {};
  if (::ioctl(fd, TCGETS2, &tio) != 0) return system_error();
  // Both speed codes are emptied first: bits left from a fixed rate would mix with BOTHER, which
  // makes the kernel take c_ispeed and c_ospeed as plain numbers.
  tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = rate;
  tio.c_ospeed = rate;
  if (::ioctl(fd, TCSETS2, &tio) != 0) return system_error();
  return {};
}

Result<uint32_t> get_custom_baud(int fd) {
  struct termios2 tio {};
  if (::ioctl(fd, TCGETS2, &tio) != 0) return system_error();
  return static_cast<uint32_t>(tio.c_ospeed);
}

}  // namespace vellox::serial
