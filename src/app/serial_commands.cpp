#include "app/serial_commands.hpp"

#include "app/command_table.hpp"
#include "records/open_session.hpp"
#include "records/session_history.hpp"
#include "serial/open_session.hpp"
#include "serial/port_commands.hpp"
#include "serial/port_lister.hpp"
#include "serial/session_events.hpp"
#include "serial/session_list.hpp"
#include "vault/autolog_open.hpp"
#include "vault/recording_places.hpp"
#include "vault/session_logging.hpp"
#include "vault/vault_state.hpp"

namespace vellox::app {
namespace {

// After a command that may have changed where the session records: every
// window hears where it records now.
Answer announcing(Call& call, const std::string& port, const Result<>& outcome) {
  if (outcome) vault::announce_recording(call.app(), call.app_state(), call.vault_state(), port);
  return to_answer(outcome);
}

// What a page shows a session by.
records::OpenSession open_session_record(serial::SessionListItem item,
                                         const std::optional<std::filesystem::path>& root) {
  return {
      .port_name = std::move(item.session_key),
      .baud_rate = item.settings.baud_rate,
      .data_bits = item.settings.data_bits,
      .parity = std::move(item.settings.parity),
      .stop_bits = item.settings.stop_bits,
      .flow_control = std::move(item.settings.flow_control),
      .rel_folder_path = vault::relative_recording_folder(item.log_folder, root),
      .last_rel_folder_path = vault::relative_recording_folder(item.last_log_folder, root),
      .status = item.status == serial::SessionStatus::Connected ? "connected" : "waiting",
      .opening_id = item.opening.id,
      .opened_at = item.opening.opened_at,
  };
}

// The sessions as the `get_open_sessions` answer lists them.
Answer session_list_answer(const AppState& state,
                           const std::optional<std::filesystem::path>& root) {
  std::vector<records::OpenSession> sessions;
  for (auto& item : serial::session_list(state))
    sessions.push_back(open_session_record(std::move(item), root));
  return records::open_session_list_to_json(sessions);
}

// Every window hears of a port opened, before any of its data.
std::function<void(const serial::SessionListItem&)> announce_opening(Call& call) {
  return
      [&app = call.app(), root = call.vault_state().root()](const serial::SessionListItem& item) {
        app.emit(serial::kSessionOpened,
                 records::open_session_to_json(open_session_record(item, root)));
      };
}

// Every window hears that the opening a close ended is over.
Result<> announce_close(Call& call, const std::string& port,
                        const Result<serial::Opening>& closed) {
  if (!closed) return closed.error();
  call.app().emit(serial::kSessionClosed,
                  serial::session_closed_payload(port, closed->id, serial::SessionEnd::Closed));
  return {};
}

}  // namespace

void register_serial_commands(CommandTable& table) {
  table.add("list_ports", [](Call&) -> Answer {
    auto items = serial::list_ports(*serial::current_port_lister());
    if (!items) return items.error();
    return records::port_list_to_json(*items);
  });
  // With relFolderPath, the port records into that vault folder from its first
  // chunk on, so nothing received between the open and the recording is missed.
  table.add(
      "open_port",
      {"portName", "baudRate", "dataBits", "parity", "stopBits", "flowControl", "relFolderPath"},
      [](Call& call, std::string port, uint32_t baud, uint8_t data_bits, std::string parity,
         uint8_t stop_bits, std::string flow, std::optional<std::string> rel) -> Answer {
        std::optional<std::filesystem::path> folder;
        if (rel) {
          auto joined = vault::recording_folder(call.vault_state().root(), *rel);
          if (!joined) return joined.error();
          folder = std::move(*joined);
        }
        serial::PortSettings settings{baud, data_bits, std::move(parity), stop_bits,
                                      std::move(flow)};
        return announcing(
            call, port,
            serial::open_port(call.app(), call.app_state(), *serial::current_port_lister(), port,
                              std::move(settings), std::move(folder), nullptr,
                              announce_opening(call)));
      });
  // With automatic recording: the device first, then its new Auto Log folder, so that a port that
  // cannot be opened leaves nothing in the vault. Answers the folder, or null when none could be
  // made.
  table.add("open_port_with_autolog",
            {"portName", "baudRate", "dataBits", "parity", "stopBits", "flowControl"},
            [](Call& call, std::string port, uint32_t baud, uint8_t data_bits, std::string parity,
               uint8_t stop_bits, std::string flow) -> Answer {
              serial::PortSettings settings{baud, data_bits, std::move(parity), stop_bits,
                                            std::move(flow)};
              auto opened = vault::open_port_with_autolog(
                  call.app(), call.app_state(), call.vault_state(), *serial::current_port_lister(),
                  port, std::move(settings), announce_opening(call));
              if (!opened) return opened.error();
              vault::announce_recording(call.app(), call.app_state(), call.vault_state(), port);
              return json_answer(*opened ? nlohmann::json(**opened) : nlohmann::json(nullptr));
            });
  table.add("close_port", {"portName"}, [](Call& call, std::string port) -> Answer {
    return announcing(call, port,
                      announce_close(call, port, serial::close_port(call.app_state(), port)));
  });
  table.add("reset_port", {"portName"}, [](Call& call, std::string port) -> Answer {
    return announcing(call, port, serial::reset_port(call.app(), call.app_state(), port));
  });
  table.add("get_open_ports", [](Call& call) -> Answer {
    return json_answer(serial::open_port_names(call.app_state()));
  });
  // The sessions this program holds, for a page that starts after they were opened.
  table.add("get_open_sessions", [](Call& call) -> Answer {
    return session_list_answer(call.app_state(), call.vault_state().root());
  });
  // A session's latest chunks after a sequence number, for a window that missed them.
  table.add("get_session_chunks", {"portName", "afterSeq"},
            [](Call& call, std::string port, uint32_t after_seq) -> Answer {
              auto history = serial::session_history(call.app_state(), port, after_seq);
              if (!history) return history.error();
              return records::session_history_to_json(*history);
            });
  table.add("set_baud_rate", {"portName", "baudRate"},
            [](Call& call, std::string port, uint32_t baud) -> Answer {
              return to_answer(serial::set_baud_rate(call.app_state(), port, baud));
            });
  table.add("send_data", {"portName", "data"},
            [](Call& call, std::string port, std::string data) -> Answer {
              return to_answer(serial::send_data(call.app(), call.app_state(), port, data));
            });
  table.add("send_bytes", {"portName", "bytes"},
            [](Call& call, std::string port, std::vector<uint8_t> bytes) -> Answer {
              return to_answer(serial::send_bytes(call.app(), call.app_state(), port, bytes));
            });
  table.add("send_break", {"portName"}, [](Call& call, std::string port) -> Answer {
    return to_answer(serial::send_break(call.app_state(), port));
  });
  table.add("start_logging", {"portName", "relFolderPath"},
            [](Call& call, std::string port, std::string rel) -> Answer {
              return announcing(
                  call, port,
                  vault::start_logging(call.app_state(), call.vault_state().root(), port, rel));
            });
  table.add("stop_logging", {"portName"}, [](Call& call, std::string port) -> Answer {
    return announcing(call, port, serial::stop_logging(call.app_state(), port));
  });
  // Each may wait on its device (a write, a break, a reset's pause, an open's retries), so none
  // holds up the window; one port's calls still run in the order they came.
  for (std::string_view name :
       {"open_port", "open_port_with_autolog", "close_port", "reset_port", "set_baud_rate",
        "send_data", "send_bytes", "send_break", "start_logging", "stop_logging"}) {
    table.run_on_port_writer(name);
  }
}

}  // namespace vellox::app
