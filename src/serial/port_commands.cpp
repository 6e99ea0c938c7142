#include "serial/port_commands.hpp"

#include <fmt/format.h>

#include <functional>
#include <thread>

#include "records/hex_text.hpp"
#include "records/timestamp.hpp"
#include "records/utf8_lossy.hpp"
#include "serial/open_session.hpp"
#include "serial/port_discovery.hpp"
#include "serial/port_session.hpp"
#include "serial/recording_lock.hpp"
#include "serial/session_events.hpp"
#include "serial/session_log.hpp"
#include "serial/session_recording.hpp"

namespace vellox::serial {
namespace {

constexpr std::chrono::milliseconds kResetPause{150};
constexpr std::chrono::milliseconds kBreakLength{300};

Error not_open(const std::string& port_name) {
  return Error{fmt::format("Port {} is not open", port_name)};
}

// The text of a write that failed after the device took `taken` of `total`
// bytes: the write's own text and the count, "Write timed out (15360 of 60000
// bytes sent)". The page reads the count from it.
std::string cut_short_text(std::string_view error, std::size_t taken, std::size_t total) {
  return fmt::format("{} ({} of {} bytes sent)", error, taken, total);
}

Result<> send(core::AppHandle& app, const SerialState& state, const std::string& port_name,
              std::span<const uint8_t> bytes, std::optional<std::string_view> text) {
  const std::shared_ptr<PortSession> session = session_of(state, port_name);
  if (session == nullptr) return Error{fmt::format("Port {} is not connected", port_name)};
  std::lock_guard port_lock(session->port_handle->mutex);
  std::size_t taken = 0;
  Result<> written = session->port_handle->device.write_all(bytes, taken);
  if (!written && taken == 0) return written;
  // A write that stopped part-way (a device that stalled) says how much of it went out.
  if (!written) written = Error{cut_short_text(written.error().text, taken, bytes.size())};
  const uint64_t ts = records::now_unix_millis();
  // A write that stopped part-way (a device that stalled) records and shows the part it sent.
  const auto sent = bytes.first(taken);
  const std::string hex = records::hex_text(sent);
  std::string part_text;
  if (text && taken < bytes.size()) part_text = records::decode_utf8_lossy(sent);
  const std::string_view data = !text                  ? std::string_view(hex)
                                : taken < bytes.size() ? std::string_view(part_text)
                                                       : *text;
  LogFolderSlot& slot = *session->log_folder;
  std::lock_guard folder_lock(slot.mutex);
  bool recorded = false;
  const LogNews news = append_sent_line_locked(slot, data, hex, ts, recorded);
  slot.stream->add(ChunkDirection::Sent, sent, data, ts, recorded,
                   [&](const records::ChunkMark& mark) {
                     app.emit(kSerialSent, sent_chunk_payload(port_name, data, hex, ts, mark));
                   });
  tell_log_news(app, port_name, news);
  return written;
}

// Runs `change` on the recording of the session open under `port_name`, with
// the recording's lock held and the open-ports map's not: the map is held for
// the look-up only, so the file work of `change` holds up no other port. A
// recording that ended between the look-up and its lock (the device was lost)
// is looked up again. Fails with "Port {} is not open".
Result<> change_recording(const SerialState& state, const std::string& port_name,
                          const std::function<Result<>(LogFolderSlot&)>& change) {
  Result<> outcome;
  const bool found = with_recording(state, port_name, Carrier::OpenSession,
                                    [&](LogFolderSlot& slot) { outcome = change(slot); });
  if (!found) return not_open(port_name);
  return outcome;
}

// Records the baud rate a session's device was set to, in its settings or,
// when the device was lost meanwhile, in the lost port's entry that a
// reconnect reopens with. False when neither holds it any more (the lost
// port came back as a new session, or was not a USB port).
bool keep_baud_rate(const SerialState& state, const std::string& port_name, PortSession& session,
                    uint32_t baud_rate) {
  std::lock_guard sessions_lock(state.port_sessions->mutex);
  session.settings.baud_rate = baud_rate;
  auto& sessions = state.port_sessions->sessions;
  if (auto it = sessions.find(port_name); it != sessions.end() && it->second->id == session.id) {
    return true;
  }
  std::lock_guard parked_lock(state.disconnected_ports->mutex);
  for (auto& lost : state.disconnected_ports->ports) {
    if (lost.session_key != port_name || lost.lost_session_id != session.id) continue;
    lost.settings.baud_rate = baud_rate;
    return true;
  }
  return false;
}

void clear_break_thread(std::shared_ptr<SharedPort> port) {
  std::this_thread::sleep_for(kBreakLength);
  std::lock_guard port_lock(port->mutex);
  [[maybe_unused]] auto cleared = port->device.clear_break();
}

}  // namespace

Result<std::vector<records::PortListItem>> list_ports(PortLister& lister) {
  auto ports = lister.list_ports();
  if (!ports) return ports.error();
  std::vector<records::PortListItem> items;
  items.reserve(ports->size());
  for (const auto& port : *ports) items.push_back({port.name, port_type_text(port.kind)});
  return items;
}

Result<> open_port(core::AppHandle& app, const SerialState& state, PortLister& lister,
                   const std::string& port_name, PortSettings settings,
                   std::optional<std::filesystem::path> log_folder, RecordingMaker make_recording,
                   OpeningListener on_opened) {
  std::optional<UsbDeviceId> usb_id;
  if (auto ports = lister.list_ports()) {
    if (const ListedPort* port = find_port_by_name(*ports, port_name)) usb_id = usb_id_of(*port);
  }
  OpenRequest request{port_name, std::move(settings),   std::move(usb_id),
                      port_name, std::move(log_folder), std::nullopt};
  request.make_recording = std::move(make_recording);
  request.on_opened = std::move(on_opened);
  auto opened = open_session(std::move(request), app, state);
  if (!opened) return opened.error();
  return {};
}

Result<Opening> close_port(const SerialState& state, const std::string& port_name) {
  std::shared_ptr<PortSession> closed;          // dropped after the locks are released
  std::shared_ptr<const RecordingLock> let_go;  // closed after the locks are released
  std::vector<DisconnectedPort> forgotten;      // their recordings end after the locks
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    auto& sessions = state.port_sessions->sessions;
    if (auto it = sessions.find(port_name); it != sessions.end()) {
      closed = std::move(it->second);
      sessions.erase(it);
      closed->stop_signal.send();
      // Its reader may still write the last chunk it read; the folder is no longer marked.
      let_go = end_recording(*closed->log_folder);
      return closed->opening;
    }
    // Checked while the map is still held: a reconnect cannot slip in between.
    std::lock_guard parked_lock(state.disconnected_ports->mutex);
    forgotten = forget_disconnected_port(state.disconnected_ports->ports, port_name);
  }
  if (forgotten.empty()) return not_open(port_name);
  for (auto& lost : forgotten) [[maybe_unused]] auto ended = end_recording(*lost.recording);
  return forgotten.front().opening;
}

Result<> reset_port(core::AppHandle& app, const SerialState& state, const std::string& port_name) {
  OpenRequest reopen;
  {
    std::shared_ptr<PortSession> old;  // dropped after the map's lock, closing the write side
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    auto& sessions = *state.port_sessions;
    auto it = sessions.sessions.find(port_name);
    if (it == sessions.sessions.end()) return not_open(port_name);
    old = std::move(it->second);
    sessions.sessions.erase(it);
    old->stop_signal.send();
    // The recording waits for the reopened session where a save still finds it, its folder still
    // marked.
    sessions.resetting[port_name] = old->log_folder;
    reopen.device_path = old->device_path;
    reopen.settings = old->settings;
    reopen.usb_id = old->usb_id;
    reopen.session_key = port_name;
    reopen.carries = old->log_folder;
    reopen.continues = old->opening;
  }
  const Opening opening = *reopen.continues;
  const std::shared_ptr<LogFolderSlot> recording = reopen.carries;
  // The old reader sees its stop at its next read time-out (100 ms) and lets go of the device.
  std::this_thread::sleep_for(kResetPause);
  state.step_holds->reach(Step::ResetReopens);
  auto opened = open_session(std::move(reopen), app, state);
  if (opened && *opened == Opened::Yes) return {};
  // Not reopened: the recording ends with the session.
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    auto& resetting = state.port_sessions->resetting;
    if (auto it = resetting.find(port_name); it != resetting.end() && it->second == recording) {
      resetting.erase(it);
    }
  }
  [[maybe_unused]] auto ended = end_recording(*recording);
  app.emit(kSessionClosed, session_closed_payload(port_name, opening.id, SessionEnd::Lost));
  if (!opened) return opened.error();
  return not_open(port_name);
}

Result<> set_baud_rate(const SerialState& state, const std::string& port_name, uint32_t baud_rate) {
  // Another call for this port cannot come between the look-up and the change
  // (they run one at a time on its writer), but its device can be lost.
  for (;;) {
    const std::shared_ptr<PortSession> session = session_of(state, port_name);
    if (session == nullptr) return not_open(port_name);
    {
      std::lock_guard port_lock(session->port_handle->mutex);
      auto& device = session->port_handle->device;
      if (auto changed = device.set_baud_rate(baud_rate); !changed) return changed;
      [[maybe_unused]] auto cleared = device.clear_input();
    }
    if (keep_baud_rate(state, port_name, *session, baud_rate)) return {};
  }
}

Result<> send_data(core::AppHandle& app, const SerialState& state, const std::string& port_name,
                   const std::string& data) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  return send(app, state, port_name, bytes, std::string_view(data));
}

Result<> send_bytes(core::AppHandle& app, const SerialState& state, const std::string& port_name,
                    std::span<const uint8_t> bytes) {
  return send(app, state, port_name, bytes, std::nullopt);
}

Result<> send_break(const SerialState& state, const std::string& port_name) {
  const std::shared_ptr<PortSession> session = session_of(state, port_name);
  if (session == nullptr) return not_open(port_name);
  std::shared_ptr<SharedPort> port = session->port_handle;
  {
    std::lock_guard port_lock(port->mutex);
    if (auto set = port->device.set_break(); !set) return set;
  }
  try {
    std::thread(clear_break_thread, std::move(port)).detach();
  } catch (const std::system_error& e) {
    std::lock_guard port_lock(port->mutex);
    [[maybe_unused]] auto cleared = port->device.clear_break();
    return Error{e.what()};
  }
  return {};
}

Result<> start_logging(const SerialState& state, const std::string& port_name,
                       std::filesystem::path folder) {
  return change_recording(state, port_name, [&](LogFolderSlot& slot) -> Result<> {
    if (auto writable = check_log_writable(folder); !writable) return writable;
    if (slot.folder != folder) write_held_lines_locked(slot);
    set_log_folder_locked(slot, std::move(folder));
    slot.failing = false;
    return {};
  });
}

Result<> stop_logging(const SerialState& state, const std::string& port_name) {
  return change_recording(state, port_name, [](LogFolderSlot& slot) -> Result<> {
    write_held_lines_locked(slot);
    set_log_folder_locked(slot, std::nullopt);
    return {};
  });
}

}  // namespace vellox::serial
