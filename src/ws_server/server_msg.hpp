#pragma once
// A message of the WebSocket server to one client, and its compact JSON form.
// Pure; any thread.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vellox::ws_server {

inline constexpr const char* kProtocolVersion = "0.1.0";
inline constexpr const char* kInvalidMessage = "INVALID_MESSAGE";
inline constexpr const char* kPortNotOpen = "PORT_NOT_OPEN";

struct Welcome {
  std::string version = kProtocolVersion;
};
struct Ports {
  std::vector<std::string> ports;
};
// One batch of one port's received data.
struct Data {
  std::string port;
  std::string data;
  std::string hex;
  uint64_t ts = 0;
};
struct ServerError {
  std::string code;
  std::string message;
};

using ServerMsg = std::variant<Welcome, Ports, Data, ServerError>;

// Compact JSON: "type" first, then the fields in declaration order; strings
// escape only the quotation mark, the reverse solidus and U+0000 to U+001F.
[[nodiscard]] std::string server_msg_to_json(const ServerMsg& msg);

}  // namespace vellox::ws_server
