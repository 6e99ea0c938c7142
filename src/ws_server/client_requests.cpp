/*
 * Dispatches one client frame by its request type. Listing and subscription changes take effect at
 * once, while both kinds of send become a write returned to the caller, whose result comes back
 * later through report_port_write. Replies and errors share one path into the outgoing queue.
 */
#include "ws_server/client_requests.hpp"

#include "serial/open_session.hpp"
#include "ws_server/client_msg.hpp"

namespace vellox::ws_server {
namespace {

struct Handler {
  FanOutMember& subscriptions;
  ServerState& state;
  OutgoingQueue& queue;

  std::optional<PortWrite> operator()(const ListPorts&) const {
    send_server_message(queue, Ports{serial::open_port_names(state)});
    return std::nullopt;
  }
  std::optional<PortWrite> operator()(const Subscribe& m) const {
    subscriptions.subscribe(m.port);
    return std::nullopt;
  }
  std::optional<PortWrite> operator()(const Unsubscribe& m) const {
    subscriptions.unsubscribe(m.port);
    return std::nullopt;
  }
  // Takes the message non-const so its port can be moved out. The text's bytes are copied as they
  // are, with no terminator or line ending added: "AT" becomes 0x41 0x54.
  std::optional<PortWrite> operator()(Send& m) const {
    return PortWrite{std::move(m.port), std::vector<uint8_t>(m.data.begin(), m.data.end())};
  }
  std::optional<PortWrite> operator()(SendBytes& m) const {
    return PortWrite{std::move(m.port), std::move(m.bytes)};
  }
};

}  // namespace

void send_server_message(OutgoingQueue& queue, const ServerMsg& msg) {
  queue.try_put(server_msg_to_json(msg));
}

std::optional<PortWrite> handle_client_message(std::string_view text, FanOutMember& subscriptions,
                                               ServerState& state, OutgoingQueue& queue) {
  auto msg = client_msg_from_json(text);
  if (!msg) {
    send_server_message(queue, ServerError{kInvalidMessage, msg.error().text});
    return std::nullopt;
  }
  // Visits the parsed message as a mutable lvalue, which the two send overloads need.
  return std::visit(Handler{subscriptions, state, queue}, *msg);
}

void report_port_write(OutgoingQueue& queue, const Result<>& written) {
  if (!written) send_server_message(queue, ServerError{kPortNotOpen, written.error().text});
}

}  // namespace vellox::ws_server
