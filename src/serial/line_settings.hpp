#pragma once
// The line settings a serial device is opened with, in the device's own terms.

#include <cstdint>

namespace vellox::serial {

enum class DataBits { Five, Six, Seven, Eight };
enum class Parity { None, Odd, Even };
enum class StopBits { One, Two };
enum class FlowControl { None, Software, Hardware };

struct LineSettings {
  uint32_t baud_rate = 9600;
  DataBits data_bits = DataBits::Eight;
  Parity parity = Parity::None;
  StopBits stop_bits = StopBits::One;
  FlowControl flow_control = FlowControl::None;
};

}  // namespace vellox::serial
