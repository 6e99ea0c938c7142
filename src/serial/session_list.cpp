#include "serial/session_list.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

namespace vellox::serial {

std::vector<SessionListItem> session_list(const SerialState& state) {
  std::vector<SessionListItem> items;
  std::vector<std::shared_ptr<LogFolderSlot>> slots;
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    for (const auto& [key, session] : state.port_sessions->sessions) {
      items.push_back(
          {key, session->settings, std::nullopt, SessionStatus::Connected, session->opening});
      slots.push_back(session->log_folder);
    }
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::lock_guard folder_lock(slots[i]->mutex);
    items[i].log_folder = slots[i]->folder;
    items[i].last_log_folder = slots[i]->last_folder;
  }
  {
    std::lock_guard parked_lock(state.disconnected_ports->mutex);
    for (const auto& lost : state.disconnected_ports->ports) {
      items.push_back({lost.session_key, lost.settings, lost.log_folder, SessionStatus::Waiting,
                       lost.opening, lost.log_folder ? lost.log_folder : lost.last_log_folder});
    }
  }
  // The map keeps no order; the ids of openings rise in the order the ports were opened.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.opening.id < b.opening.id; });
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
