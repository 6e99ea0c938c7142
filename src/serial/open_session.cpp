/*
 * Turns a request into a running session: the device is opened first, then a recording is made or
 * taken over, the session enters the open-ports map, and a detached reader thread starts. The slow
 * steps run with no lock held, so whatever they relied on is checked again under the map's lock
 * before registering. Where both are needed, that lock is taken before the lost ports' lock. The
 * look-ups and queued writes below find sessions through the same map and hold shared pointers, so
 * a session closed meanwhile stays valid for them.
 */
#include "serial/open_session.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <future>
#include <iterator>
#include <system_error>
#include <thread>

#include "records/timestamp.hpp"
#include "serial/chunk_stream.hpp"
#include "serial/port_reader.hpp"
#include "serial/port_session.hpp"
#include "serial/recording_lock.hpp"
#include "serial/session_events.hpp"
#include "serial/session_recording.hpp"

namespace vellox::serial {
namespace {

// Fifteen attempts have fourteen pauses between them: 14 x 300 ms = 4.2 s, plus the time the
// attempts take.
constexpr int kOpenAttempts = 15;
constexpr std::chrono::milliseconds kRetryPause{300};

// Atomic because ports can be opened on several threads at once; the first session gets id 1.
std::atomic<uint64_t> last_session_id{0};

// Matches anywhere in the text and in any letter case, so "Access is denied" is retried while "No
// such file" fails at once. Takes a copy because it lowercases in place.
bool worth_retrying(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 4> kWords{"busy", "access", "permission", "resource"};
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

Result<PortDevice> open_with_retries(const std::string& path, const LineSettings& line) {
  for (int attempt = 1;; ++attempt) {
    auto device = PortDevice::open(path, line, kReadTimeout);
    // The last attempt returns its own error without a further pause.
    if (device || !worth_retrying(device.error().text) || attempt == kOpenAttempts) return device;
    std::this_thread::sleep_for(kRetryPause);
  }
}

// The waiting entry of the lost session `lost_session_id` under `key`, or null.
DisconnectedPort* waiting_entry(DisconnectedPorts& parked, const std::string& key,
                                uint64_t lost_session_id) {
  // Both must match: a port that came back and was lost again waits under the same key with
  // another id. The pointer is good only while the caller holds the list's lock and leaves the
  // list unchanged.
  auto it = std::find_if(parked.ports.begin(), parked.ports.end(), [&](const DisconnectedPort& p) {
    return p.session_key == key && p.lost_session_id == lost_session_id;
  });
  return it == parked.ports.end() ? nullptr : &*it;
}

// The recording a session opened by `request` starts with when it carries on
// none: the folder it was given or makes, its lock held.
std::shared_ptr<LogFolderSlot> new_recording(OpenRequest& request) {
  auto slot = std::make_shared<LogFolderSlot>();
  std::optional<NewRecording> made;
  // Made with no lock held: the maker works on files and takes the vault's locks.
  if (request.make_recording) made = request.make_recording();
  std::lock_guard folder_lock(slot->mutex);
  if (made) {
    // The maker's lock is kept: the folder is never unmarked from the moment it exists.
    slot->folder = made->folder;
    slot->lock = std::move(made->lock);
    set_log_folder_locked(*slot, std::move(made->folder));
  } else if (!request.make_recording) {
    // Reached only without a maker. When a maker gives nothing, the slot stays without a folder
    // and the request's log_folder is not used instead.
    set_log_folder_locked(*slot, std::move(request.log_folder));
  }
  return slot;
}

// The answer can be stale once the lock is released, so it only spares needless work; the check at
// registration decides.
bool key_taken(const SerialState& state, const std::string& key) {
  std::lock_guard sessions_lock(state.port_sessions->mutex);
  return state.port_sessions->sessions.contains(key);
}

Error already_open(const std::string& key) {
  return Error{fmt::format("Session {} is already open", key)};
}

}  // namespace

std::vector<DisconnectedPort> forget_disconnected_port(std::vector<DisconnectedPort>& ports,
                                                       const std::string& session_key) {
  // Keeps the order of the ports that stay: forgetting A in [A1, B, A2] leaves [B] and returns
  // [A1, A2]. The caller holds the list's lock and ends the returned recordings after releasing
  // it.
  const auto gone = std::stable_partition(
      ports.begin(), ports.end(),
      [&](const DisconnectedPort& p) { return p.session_key != session_key; });
  std::vector<DisconnectedPort> forgotten(std::make_move_iterator(gone),
                                          std::make_move_iterator(ports.end()));
  ports.erase(gone, ports.end());
  return forgotten;
}

Result<Opened> open_session(OpenRequest request, core::AppHandle& app, const SerialState& state) {
  // Checked before the device is touched, since this program's own hold on it could look like a
  // busy port and use up every retry.
  if (session_of(state, request.session_key) != nullptr) return already_open(request.session_key);
  auto opened = open_with_retries(request.device_path, to_line_settings(request.settings));
  if (!opened) return opened.error();
  // Two handles to one device: the reader thread gets the original, and writes go through the
  // clone under its own mutex.
  auto clone = opened->try_clone();
  if (!clone) return clone.error();
  // A recording carried on is taken where it waits when the session is registered.
  const bool carries_on = request.reclaims || request.carries;
  // Nothing is made for a key this program has open already.
  if (!carries_on && request.make_recording && key_taken(state, request.session_key)) {
    return already_open(request.session_key);
  }

  auto [stop_sender, stop_receiver] = make_stop_channel();
  const uint64_t id = ++last_session_id;
  auto session = std::make_shared<PortSession>(PortSession{
      .id = id,
      .opening = request.continues.value_or(Opening{id, records::now_unix_millis()}),
      .stop_signal = std::move(stop_sender),
      .settings = request.settings,
      .usb_id = request.usb_id,
      .device_path = request.device_path,
      .port_handle = std::make_shared<SharedPort>(std::move(*clone)),
      .log_folder = carries_on ? nullptr : new_recording(request),
  });

  std::vector<DisconnectedPort> forgotten;  // their recordings end after the locks
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    auto& sessions = *state.port_sessions;
    // Another opening may have registered the key while this one was waiting for the device.
    // Returning here drops the new session and its handles.
    if (sessions.sessions.contains(request.session_key)) return already_open(request.session_key);
    std::lock_guard parked_lock(state.disconnected_ports->mutex);
    auto& parked = *state.disconnected_ports;
    // The session is shared from the map on; until then it takes what it carries on.
    if (request.reclaims) {
      DisconnectedPort* lost = waiting_entry(parked, request.session_key, *request.reclaims);
      if (lost == nullptr) return Opened::NoLongerWaiting;
      session->log_folder = lost->recording;
      session->opening = lost->opening;
    } else if (request.carries) {
      auto reset = sessions.resetting.find(request.session_key);
      // Compares the slot itself, not just the key, so a recording left by a different reset is
      // not taken.
      if (reset == sessions.resetting.end() || reset->second != request.carries) {
        return Opened::NoLongerWaiting;
      }
      // Leaves the waiting place under the same lock that registers the session, so no look-up
      // holding that lock finds the recording in neither place.
      session->log_folder = std::move(reset->second);
      sessions.resetting.erase(reset);
    }
    sessions.sessions.emplace(request.session_key, session);
    // This also removes the entry just reclaimed; the session's own pointer keeps its recording
    // alive.
    forgotten = forget_disconnected_port(parked.ports, request.session_key);
  }
  for (auto& lost : forgotten) {
    // Ending the reclaimed recording here would end the one the new session has just taken over.
    if (lost.recording == session->log_folder) continue;
    [[maybe_unused]] auto let_go = end_recording(*lost.recording);
  }
  if (request.on_opened) {
    SessionListItem item{request.session_key, request.settings, std::nullopt,
                         SessionStatus::Connected, session->opening};
    {
      // The folder fields are copied under the recording's lock, which is released before the
      // listener runs.
      std::lock_guard folder_lock(session->log_folder->mutex);
      item.log_folder = session->log_folder->folder;
      item.last_log_folder = session->log_folder->last_folder;
    }
    request.on_opened(item);
  }

  ReaderInputs inputs{std::move(stop_receiver), std::move(*opened),
                      request.session_key,      session->id,
                      session->log_folder,      state};
  try {
    std::thread(port_reader_thread, std::move(inputs), std::ref(app)).detach();
  } catch (const std::system_error& e) {
    // A session in the map must always have a reader; without one it is taken back.
    {
      std::shared_ptr<const RecordingLock> let_go;  // after the map's lock
      std::lock_guard sessions_lock(state.port_sessions->mutex);
      auto& sessions = state.port_sessions->sessions;
      auto it = sessions.find(request.session_key);
      // The session may have been closed or replaced since it was registered; the id check keeps a
      // successor under the same key from being removed.
      if (it != sessions.end() && it->second->id == session->id) {
        sessions.erase(it);
        let_go = end_recording(*session->log_folder);
      }
    }
    // Names the opening, not the session: if session 3 is reset and becomes session 4, the event
    // still carries 3.
    app.emit(kSessionClosed,
             session_closed_payload(request.session_key, session->opening.id, SessionEnd::Lost));
    return Error{e.what()};
  }
  return Opened::Yes;
}

// Returns a shared pointer, so the session outlives its removal from the map for as long as the
// caller keeps it.
std::shared_ptr<PortSession> session_of(const SerialState& state, const std::string& session_key) {
  std::lock_guard sessions_lock(state.port_sessions->mutex);
  auto& sessions = state.port_sessions->sessions;
  auto it = sessions.find(session_key);
  return it == sessions.end() ? nullptr : it->second;
}

Result<records::SessionHistory> session_history(const SerialState& state,
                                                const std::string& session_key,
                                                uint64_t after_seq) {
  // A recording's stream is never replaced, so it is read without the recording's lock.
  const std::shared_ptr<LogFolderSlot> recording = recording_of(state, session_key, Carrier::Any);
  if (recording == nullptr) return Error{fmt::format("Port {} is not open", session_key)};
  return recording->stream->since(after_seq);
}

void write_port(const SerialState& state, std::string session_key, std::vector<uint8_t> bytes,
                std::function<void(Result<>)> done) {
  auto& writers = *state.port_writers;
  // The session is looked up when the job runs, not when it is posted, so bytes queued before a
  // reset go to whichever session then holds the key. Everything is captured by value because the
  // caller has returned by then.
  writers.post(session_key, [state, session_key, bytes = std::move(bytes), done = std::move(done)] {
    const std::shared_ptr<PortSession> session = session_of(state, session_key);
    if (session == nullptr) {
      done(Error{fmt::format("Port {} is not open", session_key)});
      return;
    }
    Result<> written;
    {
      // Held for the whole write, so writes from elsewhere cannot mix into these bytes, and
      // released before done is called.
      std::lock_guard port_lock(session->port_handle->mutex);
      written = session->port_handle->device.write_all(bytes);
    }
    done(std::move(written));
  });
}

// A snapshot: a listed port may be closed before the caller uses its name.
std::vector<std::string> open_port_names(const SerialState& state) {
  std::lock_guard sessions_lock(state.port_sessions->mutex);
  std::vector<std::string> names;
  names.reserve(state.port_sessions->sessions.size());
  for (const auto& [key, session] : state.port_sessions->sessions) names.push_back(key);
  return names;
}

}  // namespace vellox::serial
