#pragma once
// The commands of this subsystem, added to the program's command table.

namespace vellox::core {
class CommandTable;
}

namespace vellox::ws_server {

void register_commands(core::CommandTable& table);

}  // namespace vellox::ws_server
