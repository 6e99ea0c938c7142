/*
 * Maps typed line settings onto termios flags, changing only the structure it is given; applying
 * it to a device is left to the caller.
 */
#include "serial/port_termios.hpp"

namespace vellox::serial {
namespace {

tcflag_t data_bits_flag(DataBits bits) {
  switch (bits) {
    case DataBits::Five:
      return CS5;
    case DataBits::Six:
      return CS6;
    case DataBits::Seven:
      return CS7;
    case DataBits::Eight:
      return CS8;
  }
  return CS8;
}

}  // namespace

void make_raw_line(struct termios& tio, const LineSettings& settings) {
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  // cfmakeraw leaves PARODD, CSTOPB and CRTSCTS as they were, so without this a port's earlier
  // settings would leak into the new ones.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= data_bits_flag(settings.data_bits);
  if (settings.parity != Parity::None) {
    tio.c_cflag |= PARENB;
    if (settings.parity == Parity::Odd) tio.c_cflag |= PARODD;
  }
  if (settings.stop_bits == StopBits::Two) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (settings.flow_control == FlowControl::Hardware) tio.c_cflag |= CRTSCTS;
  if (settings.flow_control == FlowControl::Software) tio.c_iflag |= IXON | IXOFF;
  // poll() gives the read time-out; the driver never waits.
  tio.c_cc[VMIN] = 0;
  // With VMIN also 0, a read returns at once, with 0 bytes when nothing has arrived.
  tio.c_cc[VTIME] = 0;
}

}  // namespace vellox::serial
