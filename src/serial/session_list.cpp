#include "serial/session_list.hpp"

#include <memory>
#include <mutex>

namespace vellox::serial {

std::vector<SessionListItem> session_list(const SerialState& state) {
  std::vector<SessionListItem> items;
  std::vector<std::shared_ptr<LogFolderSlot>> slots;
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    for (const auto& [key, session] : state.port_sessions->sessions) {
      items.push_back({key, session->settings, std::nullopt, SessionStatus::Connected});
      slots.push_back(session->log_folder);
    }
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::lock_guard folder_lock(slots[i]->mutex);
    items[i].log_folder = slots[i]->folder;
  }
  std::lock_guard parked_lock(state.disconnected_ports->mutex);
  for (const auto& lost : state.disconnected_ports->ports) {
    items.push_back({lost.session_key, lost.settings, lost.log_folder, SessionStatus::Waiting});
  }
  return items;
}

std::optional<std::filesystem::path> recording_folder_of(const SerialState& state,
                                                         const std::string& session_key) {
  std::shared_ptr<LogFolderSlot> slot;
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    auto found = state.port_sessions->sessions.find(session_key);
    if (found != state.port_sessions->sessions.end()) slot = found->second->log_folder;
  }
  if (slot) {
    std::lock_guard folder_lock(slot->mutex);
    return slot->folder;
  }
  std::lock_guard parked_lock(state.disconnected_ports->mutex);
  for (const auto& lost : state.disconnected_ports->ports) {
    if (lost.session_key == session_key) return lost.log_folder;
  }
  return std::nullopt;
}

}  // namespace vellox::serial
