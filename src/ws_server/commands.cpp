/*
 * Leaves the command table unchanged, since registration here adds nothing.
 */
#include "ws_server/commands.hpp"

#include "core/command_table.hpp"

namespace vellox::ws_server {

void register_commands(core::CommandTable& /*table*/) {}

}  // namespace vellox::ws_server
