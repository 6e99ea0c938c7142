#pragma once
// The command dispatcher: the one door from the pages to the own commands.
// `invoke_handler` runs on the event-loop thread; synchronous entries run to
// completion inside it, `get_notice`-style entries (Runs::AsTask) move to the
// shared runtime and answer from there, and the commands of one port
// (Runs::OnPortWriter) run on that port's writer, in the order they came, and
// answer from there, so a device that does not take its bytes holds up no one else.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "app/command_table.hpp"
#include "core/app_handle.hpp"
#include "core/command_not_found.hpp"
#include "core/responder.hpp"
#include "shell/application.hpp"

namespace vellox::app {

// One call of one page, as the shell hands it over. The states and the
// application outlive every request.
struct CommandRequest {
  std::string name;                       // exactly as the page sent it
  std::optional<nlohmann::json> payload;  // empty when the call carried raw bytes
  core::AppHandle& app;
  AppState state;
  vault::VaultState& vault;
  core::Responder responder;
};

// True when `request.name` is in `table`: the request is consumed and its
// entry answers it, at once or later from a task. False otherwise: nothing is
// answered and the shell rejects the call with "Command {} not found".
// `table` must outlive every task it starts.
bool invoke_handler(const CommandTable& table, CommandRequest request);

using core::command_not_found;

// The shell's door to `table`: every call it passes on runs with `state` and
// `vault`. `table` and `vault` outlive the door.
[[nodiscard]] shell::CommandDoor command_door(const CommandTable& table, AppState state,
                                              vault::VaultState& vault);

}  // namespace vellox::app
