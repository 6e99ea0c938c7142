#pragma once
// Carrying out the requests of one WebSocket client, one frame at a time on
// that connection's strand. A request to write to a port is handed back to the
// caller, which runs it off the strand (serial::write_port) and reports its
// outcome with report_port_write.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "ws_server/fan_out.hpp"
#include "ws_server/outgoing_queue.hpp"
#include "ws_server/server_msg.hpp"
#include "ws_server/server_state.hpp"

namespace vellox::ws_server {

// The bytes a "send" or "send_bytes" asks to write to the session `port`.
struct PortWrite {
  std::string port;
  std::vector<uint8_t> bytes;
};

// Writes `msg` as one text frame into `queue`; drops it silently when the queue is full or closed.
void send_server_message(OutgoingQueue& queue, const ServerMsg& msg);

// Reads one text frame as a request and carries it out, queuing at most one
// reply: "ports" for list_ports, an "error" for a frame that is no request
// ("INVALID_MESSAGE"). A send is not carried out here: its write is answered.
[[nodiscard]] std::optional<PortWrite> handle_client_message(std::string_view text,
                                                             FanOutMember& subscriptions,
                                                             ServerState& state,
                                                             OutgoingQueue& queue);

// Queues the "error" of a send whose write failed ("PORT_NOT_OPEN"); nothing for one that worked.
void report_port_write(OutgoingQueue& queue, const Result<>& written);

}  // namespace vellox::ws_server
