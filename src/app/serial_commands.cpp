#include "app/serial_commands.hpp"

#include "app/command_table.hpp"
#include "serial/open_session.hpp"
#include "serial/port_commands.hpp"
#include "serial/port_lister.hpp"
#include "vault/vault_state.hpp"

namespace vellox::serial {

void register_commands(core::CommandTable& table) {
  table.add("list_ports", [](core::Call&) -> core::Answer {
    auto items = list_ports(*current_port_lister());
    if (!items) return items.error();
    return records::port_list_to_json(*items);
  });
  table.add("open_port", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"), call.u32("baudRate"), call.u8("dataBits"),
                                call.text("parity"), call.u8("stopBits"), call.text("flowControl"));
    if (!args) return args.error();
    auto& [port, baud, data_bits, parity, stop_bits, flow] = *args;
    PortSettings settings{baud, data_bits, std::move(parity), stop_bits, std::move(flow)};
    return core::to_answer(
        open_port(call.app(), call.app_state(), *current_port_lister(), port, std::move(settings)));
  });
  table.add("close_port", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"));
    if (!args) return args.error();
    auto& [port] = *args;
    return core::to_answer(close_port(call.app_state(), port));
  });
  table.add("reset_port", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"));
    if (!args) return args.error();
    auto& [port] = *args;
    return core::to_answer(reset_port(call.app(), call.app_state(), port));
  });
  table.add("get_open_ports", [](core::Call& call) -> core::Answer {
    return core::json_answer(open_port_names(call.app_state()));
  });
  table.add("set_baud_rate", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"), call.u32("baudRate"));
    if (!args) return args.error();
    auto& [port, baud] = *args;
    return core::to_answer(set_baud_rate(call.app_state(), port, baud));
  });
  table.add("send_data", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"), call.text("data"));
    if (!args) return args.error();
    auto& [port, data] = *args;
    return core::to_answer(send_data(call.app_state(), port, data));
  });
  table.add("send_bytes", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"), call.bytes("bytes"));
    if (!args) return args.error();
    auto& [port, bytes] = *args;
    return core::to_answer(send_bytes(call.app_state(), port, bytes));
  });
  table.add("send_break", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"));
    if (!args) return args.error();
    auto& [port] = *args;
    return core::to_answer(send_break(call.app_state(), port));
  });
  table.add("start_logging", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"), call.text("relFolderPath"));
    if (!args) return args.error();
    auto& [port, rel] = *args;
    return core::to_answer(start_logging(call.app_state(), call.vault_state().root(), port, rel));
  });
  table.add("stop_logging", [](core::Call& call) -> core::Answer {
    auto args = core::arguments(call.text("portName"));
    if (!args) return args.error();
    auto& [port] = *args;
    return core::to_answer(stop_logging(call.app_state(), port));
  });
}

}  // namespace vellox::serial
