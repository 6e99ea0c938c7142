#pragma once
// What a page that starts while the program already holds sessions (a reload,
// a second page) needs to show them: each session's key, settings and
// recording folder, and whether it is open or a lost USB port waiting to come
// back. Takes port_sessions, then disconnected_ports, then each recording's
// lock, one at a time.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "serial/port_settings.hpp"
#include "serial/serial_state.hpp"

namespace vellox::serial {

enum class SessionStatus { Connected, Waiting };

struct SessionListItem {
  std::string session_key;
  PortSettings settings;
  std::optional<std::filesystem::path> log_folder;  // absolute; none while not recording
  SessionStatus status = SessionStatus::Connected;
};

// The open sessions in the map's order, then the lost USB ports in the order they were lost.
[[nodiscard]] std::vector<SessionListItem> session_list(const SerialState& state);

// The folder the session under `session_key` records into (absolute), through
// a reset under way too, or the one a lost USB port under that key resumes
// into; none when neither records.
[[nodiscard]] std::optional<std::filesystem::path> recording_folder_of(
    const SerialState& state, const std::string& session_key);

}  // namespace vellox::serial
