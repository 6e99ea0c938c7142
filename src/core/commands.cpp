/*
 * Builds the one table that holds the serial, vault, ws_server and notice commands: each module
 * adds its own entries in turn.
 */
#include "notice/commands.hpp"
#include "core/command_table.hpp"
#include "serial/commands.hpp"
#include "vault/commands.hpp"
#include "ws_server/commands.hpp"

namespace vellox::core {

CommandTable build_command_table() {
  CommandTable table;
  serial::register_commands(table);
  vault::register_commands(table);
  ws_server::register_commands(table);
  notice::register_commands(table);
  return table;
}

}  // namespace vellox::core
