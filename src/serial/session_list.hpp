#pragma once
// What a page needs to show the sessions the program holds, when it starts
// beside them (a reload, a second page) or hears one opened elsewhere: each
// session's key, settings, opening and recording folders, and whether it is
// open or a lost USB port waiting to come back. Takes port_sessions, then
// disconnected_ports, then each recording's lock, one at a time.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "serial/port_session.hpp"
#include "serial/port_settings.hpp"
#include "serial/serial_state.hpp"

namespace vellox::serial {

enum class SessionStatus { Connected, Waiting };

struct SessionListItem {
  std::string session_key;
  PortSettings settings;
  std::optional<std::filesystem::path> log_folder;  // absolute; none while not recording
  SessionStatus status = SessionStatus::Connected;
  Opening opening{};
  // The folder it recorded into last (absolute), kept when recording stops; none when it never
  // recorded.
  std::optional<std::filesystem::path> last_log_folder = std::nullopt;
};

// The open sessions and the lost USB ports, in the order they were opened.
[[nodiscard]] std::vector<SessionListItem> session_list(const SerialState& state);

// The folder the session under `session_key` records into (absolute), through
// a reset under way too, or the one a lost USB port under that key resumes
// into; none when neither records.
[[nodiscard]] std::optional<std::filesystem::path> recording_folder_of(
    const SerialState& state, const std::string& session_key);

}  // namespace vellox::serial
