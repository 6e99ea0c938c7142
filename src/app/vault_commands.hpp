#pragma once
// The vault commands, added to the program's command table.

namespace vellox::app {

class CommandTable;

void register_vault_commands(CommandTable& table);

}  // namespace vellox::app
