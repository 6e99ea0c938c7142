#include <cstdlib>

#include "app/command_table.hpp"
#include "app/notice_commands.hpp"
#include "app/serial_commands.hpp"
#include "app/vault_commands.hpp"
#include "app/ws_server_commands.hpp"

namespace vellox::app {
namespace {

// The commands whose bodies live in the application layer.
void register_app_commands(CommandTable& table) {
  // Never answers: the process is replaced before an answer could be sent.
  table.add("restart_app", [](Call& call) -> Answer {
    call.app().restart();
    std::abort();  // restart() does not return
  });
}

}  // namespace

CommandTable build_command_table() {
  CommandTable table;
  register_serial_commands(table);
  register_vault_commands(table);
  register_ws_server_commands(table);
  register_notice_commands(table);
  register_app_commands(table);
  return table;
}

}  // namespace vellox::app
