#include "serial/port_commands.hpp"

#include <fmt/format.h>

#include <algorithm>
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

// A session that leaves the open-ports map no longer marks its folder as
// recorded, though its reader may still write the last chunk it read, and a
// command that found it before must look again. The caller holds
// port_sessions and drops the recording lock answered once it let go of it.
[[nodiscard]] std::shared_ptr<const RecordingLock> let_go_of_recording(PortSession& session) {
  std::lock_guard folder_lock(session.log_folder->mutex);
  session.log_folder->detached = true;
  return std::move(session.log_folder->lock);
}

// Runs `change` on the log folder slot of the session open under `port_name`,
// with the slot's lock held and the open-ports map's not: the map is held for
// the look-up only, so the file work of `change` holds up no other port. A
// session that left the map between the look-up and the slot's lock (its
// device was lost) is looked up again. Fails with "Port {} is not open".
Result<> change_recording(const SerialState& state, const std::string& port_name,
                          const std::function<Result<>(LogFolderSlot&)>& change) {
  for (;;) {
    const std::shared_ptr<PortSession> session = session_of(state, port_name);
    if (session == nullptr) return not_open(port_name);
    std::lock_guard folder_lock(session->log_folder->mutex);
    if (!session->log_folder->detached) return change(*session->log_folder);
  }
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
                   std::optional<std::filesystem::path> log_folder,
                   std::function<void(const SessionListItem&)> on_opened) {
  std::optional<UsbDeviceId> usb_id;
  if (auto ports = lister.list_ports()) {
    if (const ListedPort* port = find_port_by_name(*ports, port_name)) usb_id = usb_id_of(*port);
  }
  OpenRequest request{port_name, std::move(settings),   std::move(usb_id),
                      port_name, std::move(log_folder), std::nullopt};
  request.on_opened = std::move(on_opened);
  auto opened = open_session(std::move(request), app, state);
  if (!opened) return opened.error();
  return {};
}

Result<Opening> close_port(const SerialState& state, const std::string& port_name) {
  std::shared_ptr<PortSession> closed;          // dropped after the locks are released
  std::shared_ptr<const RecordingLock> let_go;  // closed after the locks are released
  std::lock_guard sessions_lock(state.port_sessions->mutex);
  auto& sessions = state.port_sessions->sessions;
  if (auto it = sessions.find(port_name); it != sessions.end()) {
    closed = std::move(it->second);
    sessions.erase(it);
    closed->stop_signal.send();
    let_go = let_go_of_recording(*closed);
    return closed->opening;
  }
  // Checked while the map is still held: a reconnect cannot slip in between.
  std::lock_guard parked_lock(state.disconnected_ports->mutex);
  auto& parked = state.disconnected_ports->ports;
  auto lost = std::find_if(parked.begin(), parked.end(),
                           [&](const DisconnectedPort& p) { return p.session_key == port_name; });
  if (lost == parked.end()) return not_open(port_name);
  const Opening ended = lost->opening;
  forget_disconnected_port(parked, port_name);
  return ended;
}

Result<> reset_port(core::AppHandle& app, const SerialState& state, const std::string& port_name) {
  OpenRequest reopen;
  {
    std::shared_ptr<PortSession> old;
    {
      std::lock_guard sessions_lock(state.port_sessions->mutex);
      auto& sessions = state.port_sessions->sessions;
      auto it = sessions.find(port_name);
      if (it == sessions.end()) return not_open(port_name);
      old = std::move(it->second);
      sessions.erase(it);
      old->stop_signal.send();
      std::lock_guard folder_lock(old->log_folder->mutex);
      old->log_folder->detached = true;
      reopen.log_folder = old->log_folder->folder;
      // Kept until the reopened session holds its own: the folder stays marked meanwhile.
      reopen.log_lock = std::move(old->log_folder->lock);
      reopen.stream = old->log_folder->stream;
      reopen.last_log_folder = old->log_folder->last_folder;
      reopen.settings = old->settings;
    }
    reopen.continues = old->opening;
    reopen.device_path = old->device_path;
    reopen.usb_id = old->usb_id;
    reopen.session_key = port_name;
  }
  // The old reader sees its stop at its next read time-out (100 ms) and lets go of the device.
  std::this_thread::sleep_for(kResetPause);
  const Opening opening = *reopen.continues;
  auto opened = open_session(std::move(reopen), app, state);
  if (!opened) {
    app.emit(kSessionClosed, session_closed_payload(port_name, opening.id, SessionEnd::Lost));
    return opened.error();
  }
  return {};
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
