#include "app/ws_server_commands.hpp"

#include "app/command_table.hpp"
#include "ws_server/lifecycle.hpp"

namespace vellox::ws_server {

void register_commands(core::CommandTable& table) {
  table.add("get_ws_status",
            [](core::Call& call) -> core::Answer { return get_ws_status(call.app_state()); });
  table.add("set_ws_port", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.u16("port"));
    if (!args) return args.error();
    auto& [port] = *args;
    set_ws_port(call.app(), call.app_state(), port);
    return core::null_answer();
  });
  table.add("stop_ws_server", [](core::Call& call) -> core::Answer {
    stop_ws_server(call.app_state());
    return core::null_answer();
  });
}

}  // namespace vellox::ws_server
