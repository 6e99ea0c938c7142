/*
 * Turns the settings a user gave for a port into the typed values a device is opened with. Unknown
 * values fall back to a default, so the conversion cannot fail.
 */
#include "serial/port_settings.hpp"

namespace vellox::serial {
namespace {

DataBits data_bits_of(uint8_t bits) {
  switch (bits) {
    case 5:
      return DataBits::Five;
    case 6:
      return DataBits::Six;
    case 7:
      return DataBits::Seven;
    default:
      return DataBits::Eight;
  }
}

Parity parity_of(const std::string& text) {
  if (text == "odd") return Parity::Odd;
  if (text == "even") return Parity::Even;
  return Parity::None;
}

FlowControl flow_control_of(const std::string& text) {
  if (text == "hardware") return FlowControl::Hardware;
  if (text == "software") return FlowControl::Software;
  return FlowControl::None;
}

}  // namespace

LineSettings to_line_settings(const PortSettings& settings) {
  // Data bits 9, parity "Odd" and 3 stop bits give eight bits, no parity and one stop bit; the
  // baud rate passes unchecked.
  return LineSettings{
      settings.baud_rate,
      data_bits_of(settings.data_bits),
      parity_of(settings.parity),
      settings.stop_bits == 2 ? StopBits::Two : StopBits::One,
      flow_control_of(settings.flow_control),
  };
}

}  // namespace vellox::serial
