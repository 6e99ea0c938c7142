/*
 * Leaves the command table it is handed untouched, adding no entries.
 */
#include "serial/commands.hpp"

#include "core/command_table.hpp"

namespace vellox::serial {

void register_commands(core::CommandTable& /*table*/) {}

}  // namespace vellox::serial
