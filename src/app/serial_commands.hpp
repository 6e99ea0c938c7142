#pragma once
// The serial port commands, added to the program's command table.

namespace vellox::app {

class CommandTable;

void register_serial_commands(CommandTable& table);

}  // namespace vellox::app
