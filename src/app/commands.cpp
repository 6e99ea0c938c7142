#include <cstdlib>

#include "app/command_table.hpp"
#include "app/notice_commands.hpp"
#include "app/serial_commands.hpp"
#include "app/vault_commands.hpp"
#include "app/ws_server_commands.hpp"

namespace vellox::core {
namespace {

// The commands whose bodies live in the core.
void register_core_commands(CommandTable& table) {
  // Never answers: the process is replaced before an answer could be sent.
  table.add("restart_app", [](Call& call) -> Answer {
    call.app().restart();
    std::abort();  // restart() does not return
  });
}

}  // namespace

CommandTable build_command_table() {
  CommandTable table;
  serial::register_commands(table);
  vault::register_commands(table);
  ws_server::register_commands(table);
  notice::register_commands(table);
  register_core_commands(table);
  return table;
}

}  // namespace vellox::core
