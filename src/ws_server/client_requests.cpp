#include "ws_server/client_requests.hpp"

#include "serial/open_session.hpp"
#include "ws_server/client_msg.hpp"

namespace vellox::ws_server {
namespace {

struct Handler {
  FanOutMember& subscriptions;
  ServerState& state;
  OutgoingQueue& queue;

  void operator()(const ListPorts&) const {
    send_server_message(queue, Ports{serial::open_port_names(state)});
  }
  void operator()(const Subscribe& m) const { subscriptions.subscribe(m.port); }
  void operator()(const Unsubscribe& m) const { subscriptions.unsubscribe(m.port); }
  void operator()(const Send& m) const {
    const auto* first = reinterpret_cast<const uint8_t*>(m.data.data());
    report(serial::write_port(state, m.port, {first, m.data.size()}));
  }
  void operator()(const SendBytes& m) const { report(serial::write_port(state, m.port, m.bytes)); }

  void report(const Result<>& written) const {
    if (!written) send_server_message(queue, ServerError{kPortNotOpen, written.error().text});
  }
};

}  // namespace

void send_server_message(OutgoingQueue& queue, const ServerMsg& msg) {
  queue.try_put(server_msg_to_json(msg));
}

void handle_client_message(std::string_view text, FanOutMember& subscriptions, ServerState& state,
                           OutgoingQueue& queue) {
  auto msg = client_msg_from_json(text);
  if (!msg) {
    send_server_message(queue, ServerError{kInvalidMessage, msg.error().text});
    return;
  }
  std::visit(Handler{subscriptions, state, queue}, *msg);
}

}  // namespace vellox::ws_server
