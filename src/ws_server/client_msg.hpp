#pragma once
// A request of a WebSocket client, and its reader. Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.hpp"

namespace vellox::ws_server {

struct ListPorts {};
struct Subscribe {
  std::string port;
};
struct Unsubscribe {
  std::string port;
};
struct Send {
  std::string port;
  std::string data;
};
struct SendBytes {
  std::string port;
  std::vector<uint8_t> bytes;
};

using ClientMsg = std::variant<ListPorts, Subscribe, Unsubscribe, Send, SendBytes>;

// Reads one text frame: an object tagged by "type" (keys in any order, unknown
// keys ignored) or an array of the tag and the fields in order. Fails with one
// line of English naming what is wrong; failures of the text itself end with
// " at line {} column {}", failures in a variant's fields carry no position.
[[nodiscard]] Result<ClientMsg> client_msg_from_json(std::string_view text);

}  // namespace vellox::ws_server
