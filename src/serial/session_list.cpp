/*
 * Takes a snapshot of the open sessions and the waiting USB ports, and answers which folder one
 * key records into. The list is built in two passes: entries are copied out of the two shared
 * collections first, and the folders are read from each recording afterwards. The results are
 * copies, so they can lag behind a recording that starts, stops or moves right after.
 */
#include "serial/session_list.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include "serial/session_recording.hpp"

namespace vellox::serial {

std::vector<SessionListItem> session_list(const SerialState& state) {
  std::vector<SessionListItem> items;
  std::vector<std::shared_ptr<LogFolderSlot>> slots;
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    for (const auto& [key, session] : state.port_sessions->sessions) {
      items.push_back(
          {key, session->settings, std::nullopt, SessionStatus::Connected, session->opening});
      // Has the same index as the item just pushed, which the folder pass relies on; the shared
      // pointer keeps the recording alive once the map's lock is let go.
      slots.push_back(session->log_folder);
    }
  }
  {
    std::lock_guard parked_lock(state.disconnected_ports->mutex);
    for (const auto& lost : state.disconnected_ports->ports) {
      items.push_back(
          {lost.session_key, lost.settings, std::nullopt, SessionStatus::Waiting, lost.opening});
      slots.push_back(lost.recording);
    }
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    std::lock_guard folder_lock(slots[i]->mutex);
    items[i].log_folder = slots[i]->folder;
    items[i].last_log_folder = slots[i]->last_folder;
  }
  // The map keeps no order; the ids of openings rise in the order the ports were opened.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.opening.id < b.opening.id; });
  return items;
}

std::optional<std::filesystem::path> recording_folder_of(const SerialState& state,
                                                         const std::string& session_key) {
  const std::shared_ptr<LogFolderSlot> slot = recording_of(state, session_key, Carrier::Any);
  if (slot == nullptr) return std::nullopt;
  std::lock_guard folder_lock(slot->mutex);
  return slot->folder;
}

}  // namespace vellox::serial
