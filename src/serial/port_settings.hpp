#pragma once
// The records of an open or lost port: its line settings exactly as the user
// gave them, and the USB identity by which a lost device is found again.

#include <cstdint>
#include <optional>
#include <string>

#include "serial/line_settings.hpp"

namespace vellox::serial {

// Kept as given; what the values mean is decided at each open (to_line_settings).
struct PortSettings {
  uint32_t baud_rate = 0;
  uint8_t data_bits = 8;     // 5, 6 or 7; anything else means 8
  std::string parity;        // "odd", "even"; anything else means none
  uint8_t stop_bits = 1;     // 2; anything else means 1
  std::string flow_control;  // "hardware", "software"; anything else means none

  friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

struct UsbDeviceId {
  uint16_t vid = 0;
  uint16_t pid = 0;
  std::optional<std::string> serial_number;  // an absent one matches only an absent one

  friend bool operator==(const UsbDeviceId&, const UsbDeviceId&) = default;
};

// The device settings that `settings` stand for; the comparisons are exact and case-sensitive.
[[nodiscard]] LineSettings to_line_settings(const PortSettings& settings);

}  // namespace vellox::serial
