/*
 * Finds the recording behind a session key, runs changes on it and retires it. A slot is shared,
 * so a lookup can hand out one that end_recording is about to retire; the detached flag, set and
 * read under the slot's own mutex, is how with_recording notices and looks again.
 */
#include "serial/session_recording.hpp"

#include <algorithm>
#include <mutex>

namespace vellox::serial {

std::shared_ptr<LogFolderSlot> recording_of(const SerialState& state,
                                            const std::string& session_key, Carrier carrier) {
  std::lock_guard sessions_lock(state.port_sessions->mutex);
  const auto& sessions = *state.port_sessions;
  if (auto open = sessions.sessions.find(session_key); open != sessions.sessions.end()) {
    return open->second->log_folder;
  }
  if (carrier == Carrier::OpenSession) return nullptr;
  if (auto reset = sessions.resetting.find(session_key); reset != sessions.resetting.end()) {
    return reset->second;
  }
  std::lock_guard parked_lock(state.disconnected_ports->mutex);
  const auto& lost_ports = state.disconnected_ports->ports;
  auto lost = std::find_if(lost_ports.begin(), lost_ports.end(), [&](const DisconnectedPort& port) {
    return port.session_key == session_key;
  });
  return lost == lost_ports.end() ? nullptr : lost->recording;
}

bool with_recording(const SerialState& state, const std::string& session_key, Carrier carrier,
                    const std::function<void(LogFolderSlot&)>& change) {
  for (;;) {
    const std::shared_ptr<LogFolderSlot> slot = recording_of(state, session_key, carrier);
    if (slot == nullptr) return false;
    std::lock_guard folder_lock(slot->mutex);
    // Leaving this pass lets go of the folder lock before the next look. A detached slot must be
    // out of recording_of's reach, or the loop keeps turning until it is.
    if (slot->detached) continue;
    change(*slot);
    return true;
  }
}

std::shared_ptr<const RecordingLock> end_recording(LogFolderSlot& slot) {
  std::lock_guard folder_lock(slot.mutex);
  slot.detached = true;
  // Leaves the slot's pointer null, so a second call answers null.
  return std::move(slot.lock);
}

}  // namespace vellox::serial
