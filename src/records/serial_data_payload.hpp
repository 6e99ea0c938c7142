#pragma once
// One received chunk as it travels to the windows and the WebSocket clients.

#include <cstdint>
#include <string>

namespace vellox::records {

struct SerialDataPayload {
  std::string port;  // session key
  std::string data;  // the bytes decoded as UTF-8, invalid sequences replaced
  std::string hex;   // "0D 0A": two upper-case digits per byte, single spaces
  uint64_t ts = 0;   // milliseconds since the Unix epoch
};

}  // namespace vellox::records
