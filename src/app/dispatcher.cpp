#include "app/dispatcher.hpp"

#include <fmt/format.h>
#include <boost/asio/post.hpp>

namespace vellox::core {
namespace {

Answer run_entry(const Entry& entry, CommandRequest& request) {
  const nlohmann::json* payload = request.payload ? &*request.payload : nullptr;
  Call call(request.name, payload, request.app, request.state, request.vault);
  return entry(call);
}

}  // namespace

std::string command_not_found(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

bool invoke_handler(const CommandTable& table, CommandRequest request) {
  const CommandTable::Command* command = table.find(request.name);
  if (!command) return false;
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

}  // namespace vellox::core
