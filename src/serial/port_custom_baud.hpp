#pragma once
// Any baud rate on a Linux serial device, through the kernel's termios2
// interface. Kept apart from <termios.h>: the kernel's and the C library's
// termios headers cannot be included in one translation unit.

#include <cstdint>

#include "core/result.hpp"

namespace vellox::serial {

// Sets input and output speed of the open device `fd` to `rate` bits per second.
// Fails with the system's error text.
[[nodiscard]] Result<> set_custom_baud(int fd, uint32_t rate);

// The output speed of the open device `fd`, as the kernel reports it.
[[nodiscard]] Result<uint32_t> get_custom_baud(int fd);

}  // namespace vellox::serial
