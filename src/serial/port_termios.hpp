#pragma once
// How line settings become termios flags. Kept apart from the device code so
// that the mapping can be checked whole: pseudo-terminals force 8 data bits
// and no parity, whatever is asked.

#include <termios.h>

#include "serial/line_settings.hpp"

namespace vellox::serial {

// Puts `tio` into raw mode with the data bits, parity, stop bits and flow
// control of `settings`, a receiver that is on, modem lines ignored, and reads
// that never wait in the driver. The baud rate is set separately (any rate).
void make_raw_line(struct termios& tio, const LineSettings& settings);

}  // namespace vellox::serial
