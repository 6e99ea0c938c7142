#pragma once
// Opening a port as a session, and the operations on the open-ports map that
// the WebSocket server and the port commands use.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_handle.hpp"
#include "core/result.hpp"
#include "records/session_history.hpp"
#include "serial/port_settings.hpp"
#include "serial/serial_state.hpp"
#include "serial/session_list.hpp"

namespace vellox::serial {

// The read time-out of every session's port.
inline constexpr std::chrono::milliseconds kReadTimeout{100};

// A folder a new session records into from its first chunk on, and the
// folder's recording lock when its maker already holds it.
struct NewRecording {
  std::filesystem::path folder;
  std::shared_ptr<const RecordingLock> lock = nullptr;
};

// Makes the recording a new session starts with, once its device is open and
// before its first chunk is read; none when it cannot (the session then opens
// unrecorded). Runs on the opening thread with no lock held.
using RecordingMaker = std::function<std::optional<NewRecording>()>;

// Told of a session opened (serial/session_list.hpp says what it is).
using OpeningListener = std::function<void(const SessionListItem&)>;

struct OpenRequest {
  std::string device_path;  // what is opened
  PortSettings settings;
  std::optional<UsbDeviceId> usb_id;
  std::string session_key;  // what the session is registered and announced under
  // The folder the session records into from its first chunk on; none: not logging.
  std::optional<std::filesystem::path> log_folder;
  // Set by the reconnect task: register the session only while the lost port
  // with this session id is still waiting under the key. The session carries
  // on that port's recording as it is then.
  std::optional<uint64_t> reclaims;
  // Set by reset_port: the recording of the session it closed, waiting in
  // PortSessions::resetting; the session carries it on as it is then.
  std::shared_ptr<LogFolderSlot> carries = nullptr;
  // Makes the folder the session records into once the device is open (in
  // place of `log_folder`), so that a device that cannot be opened leaves no
  // folder behind.
  RecordingMaker make_recording = nullptr;
  // The opening a reset goes on with; none: a new opening, now (a reconnect
  // goes on with the opening of the lost port it reclaims).
  std::optional<Opening> continues = std::nullopt;
  // Told what the session is, once it is registered and before its reader
  // reads (so it comes before any of its data), on the opening thread with
  // no lock held.
  OpeningListener on_opened = nullptr;
};

enum class Opened { Yes, NoLongerWaiting };

// Opens the device (up to 15 attempts 300 ms apart while the failure text
// names a busy, inaccessible, permission or resource problem; no lock is held
// meanwhile), makes its recording, registers the session under its key,
// forgets any lost port waiting under that key (ending its recording, unless
// the session carries it on) and starts the session's reader thread. Fails
// with "Session {key} is already open" at once when this program has a session
// under the key (its own hold on the device is no other program's), else with
// the device's text; a request that
// reclaims a lost port which close_port (or another opening) took off the
// list meanwhile answers NoLongerWaiting and leaves nothing open. A request
// that carries a recording leaves it where it waits when it fails.
// Blocks for up to about 4.2 seconds. `app` must outlive the reader thread.
[[nodiscard]] Result<Opened> open_session(OpenRequest request, core::AppHandle& app,
                                          const SerialState& state);

// The session open under `session_key`, or null. Takes port_sessions for the look-up only.
[[nodiscard]] std::shared_ptr<PortSession> session_of(const SerialState& state,
                                                      const std::string& session_key);

// The latest chunks after `after_seq` of the session open under
// `session_key` (through a reset too), or of its lost USB port waiting to come
// back, with where its numbering stands (chunk_stream.hpp). Fails with "Port
// {key} is not open".
[[nodiscard]] Result<records::SessionHistory> session_history(const SerialState& state,
                                                              const std::string& session_key,
                                                              uint64_t after_seq);

// Writes every byte through the session's write side, as a job of the key's
// writer (after the jobs given to it before); no log line. Returns at once:
// `done` gets the outcome on the writer's thread once the write has ended,
// nothing or "Port {key} is not open" or the write's text.
void write_port(const SerialState& state, std::string session_key, std::vector<uint8_t> bytes,
                std::function<void(Result<>)> done);

// The keys of the open sessions, in the map's order.
[[nodiscard]] std::vector<std::string> open_port_names(const SerialState& state);

}  // namespace vellox::serial
