#pragma once
// The WebSocket server commands, added to the program's command table.

namespace vellox::app {

class CommandTable;

void register_ws_server_commands(CommandTable& table);

}  // namespace vellox::app
