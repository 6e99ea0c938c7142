#pragma once
// The notice and link commands, added to the program's command table.

namespace vellox::app {

class CommandTable;

void register_notice_commands(CommandTable& table);

}  // namespace vellox::app
