#include "ws_server/lifecycle.hpp"

#include <memory>
#include <mutex>
#include <utility>

#include "records/ws_status.hpp"
#include "ws_server/accept_loop.hpp"

namespace vellox::ws_server {
namespace {

// Takes the sender out of the slot and signals it outside the lock; the
// sender is dropped on return.
void signal_running_server(ShutdownSlot& slot) {
  std::shared_ptr<StopSender> sender;
  {
    std::lock_guard lock(slot.mutex);
    sender.swap(slot.sender);
  }
  if (sender) sender->send();
}

}  // namespace

void start_server(core::AppHandle& app, ServerState state, uint16_t port) {
  auto channel = make_stop_channel();
  std::shared_ptr<StopSender> previous;
  {
    std::lock_guard lock(state.ws_shutdown->mutex);
    previous = std::exchange(state.ws_shutdown->sender, std::move(channel.sender));
  }
  previous.reset();  // outside the lock: dropping it stops its loop
  spawn_accept_loop(app, std::move(state), std::move(channel.receiver), port);
}

void set_ws_port(core::AppHandle& app, ServerState state, uint16_t port) {
  signal_running_server(*state.ws_shutdown);
  state.ws_port->store(port);
  start_server(app, std::move(state), port);
}

void stop_ws_server(ServerState& state) { signal_running_server(*state.ws_shutdown); }

std::string get_ws_status(const ServerState& state) {
  return records::ws_status_to_json(
      {state.ws_bind_failure->current(), state.ws_client_count->load(), state.ws_port->load()});
}

}  // namespace vellox::ws_server
