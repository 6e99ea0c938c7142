/*
 * Binds three commands to the WebSocket server's functions: the status is answered as it is, the
 * other two answer null once their call returns.
 */
#include "app/ws_server_commands.hpp"

#include "app/command_table.hpp"
#include "ws_server/lifecycle.hpp"

namespace vellox::app {

void register_ws_server_commands(CommandTable& table) {
  table.add("get_ws_status",
            [](Call& call) -> Answer { return ws_server::get_ws_status(call.app_state()); });
  // Being a `uint16_t`, the port is at most 65535.
  table.add("set_ws_port", {"port"}, [](Call& call, uint16_t port) -> Answer {
    ws_server::set_ws_port(call.app(), call.app_state(), port);
    return null_answer();
  });
  table.add("stop_ws_server", [](Call& call) -> Answer {
    ws_server::stop_ws_server(call.app_state());
    return null_answer();
  });
}

}  // namespace vellox::app
