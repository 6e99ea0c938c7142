/*
 * Routes a call to its entry by name and decides where the entry runs: on the port's writer, on
 * the shared runtime or right here. On every route the request moves along with the work, and its
 * responder is answered with whatever the entry returns, failures included. Queued work keeps only
 * a pointer to the entry, which is why the table has to outlive it.
 */
#include "app/dispatcher.hpp"

#include <boost/asio/post.hpp>

namespace vellox::app {
namespace {

// The Call borrows from `request`, so the caller keeps the request alive, in its frame or its
// closure, until the entry returns.
Answer run_entry(const Entry& entry, CommandRequest& request) {
  const nlohmann::json* payload = request.payload ? &*request.payload : nullptr;
  Call call(request.name, payload, request.app, request.state, request.vault);
  return entry(call);
}

// The session key a port command is for, when the call names one.
std::optional<std::string> port_of(CommandRequest& request) {
  const nlohmann::json* payload = request.payload ? &*request.payload : nullptr;
  const Call call(request.name, payload, request.app, request.state, request.vault);
  auto port = call.text("portName");
  if (!port) return std::nullopt;
  return std::move(*port);
}

}  // namespace

bool invoke_handler(const CommandTable& table, CommandRequest request) {
  const CommandTable::Command* command = table.find(request.name);
  if (!command) return false;
  if (command->runs == Runs::OnPortWriter) {
    if (auto port = port_of(request)) {
      // Taken out before the post: building the closure moves `request` away, and the writers must
      // not be reached through the moved-from state.
      auto writers = request.state.port_writers;
      writers->post(*port, [entry = &command->entry, request = std::move(request)]() mutable {
        request.responder.answer(run_entry(*entry, request));
      });
      return true;
    }
    // Without a readable port name the entry only answers the rejection: nothing waits on a device.
  }
  if (command->runs == Runs::AsTask) {
    auto executor = request.app.runtime();
    boost::asio::post(executor, [entry = &command->entry, request = std::move(request)]() mutable {
      request.responder.answer(run_entry(*entry, request));
    });
    return true;
  }
  request.responder.answer(run_entry(command->entry, request));
  return true;
}

shell::CommandDoor command_door(const CommandTable& table, AppState state,
                                vault::VaultState& vault) {
  // Each call gets its own copy of `state`, which shares its parts with the others; the table and
  // the vault are held by reference.
  return [&table, state = std::move(state), &vault](core::AppHandle& app, shell::CommandCall call) {
    return invoke_handler(table, CommandRequest{std::move(call.name), std::move(call.payload), app,
                                                state, vault, std::move(call.responder)});
  };
}

}  // namespace vellox::app
