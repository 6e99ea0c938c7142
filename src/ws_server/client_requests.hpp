#pragma once
// Carrying out the requests of one WebSocket client. Runs inside that
// connection's task, one frame at a time; a write to a port blocks it until
// the port has taken all bytes.

#include <string_view>

#include "ws_server/fan_out.hpp"
#include "ws_server/outgoing_queue.hpp"
#include "ws_server/server_msg.hpp"
#include "ws_server/server_state.hpp"

namespace vellox::ws_server {

// Writes `msg` as one text frame into `queue`; drops it silently when the queue is full or closed.
void send_server_message(OutgoingQueue& queue, const ServerMsg& msg);

// Reads one text frame as a request and carries it out, queuing at most one
// reply: "ports" for list_ports, an "error" for a frame that is no request
// ("INVALID_MESSAGE") or a send that fails ("PORT_NOT_OPEN").
void handle_client_message(std::string_view text, FanOutMember& subscriptions, ServerState& state,
                           OutgoingQueue& queue);

}  // namespace vellox::ws_server
