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

namespace vellox::serial {

// The read time-out of every session's port.
inline constexpr std::chrono::milliseconds kReadTimeout{100};

struct OpenRequest {
  std::string device_path;  // what is opened
  PortSettings settings;
  std::optional<UsbDeviceId> usb_id;
  std::string session_key;  // what the session is registered and announced under
  // The folder the session records into from its first chunk on (a reset or a
  // reconnect of a session that was recording); none: not logging.
  std::optional<std::filesystem::path> log_folder;
  // Set by the reconnect task: register the session only while the lost port
  // with this session id is still waiting under the key.
  std::optional<uint64_t> reclaims;
  // The recording lock of `log_folder` held so far (a reset session's), let
  // go of once the new session holds its own.
  std::shared_ptr<const RecordingLock> log_lock = nullptr;
  // The numbering of chunks the session goes on with (a reset or reconnected
  // session's); none: a new session numbers from 1.
  std::shared_ptr<ChunkStream> stream = nullptr;
};

enum class Opened { Yes, NoLongerWaiting };

// Opens the device (up to 15 attempts 300 ms apart while the failure text
// names a busy, inaccessible, permission or resource problem; no lock is held
// meanwhile), registers the session under its key, forgets any lost port
// waiting under that key and starts the session's reader thread. Fails with
// the device's text, or "Session {key} is already open"; a request that
// reclaims a lost port which close_port (or another opening) took off the
// list meanwhile answers NoLongerWaiting and leaves nothing open.
// Blocks for up to about 4.2 seconds. `app` must outlive the reader thread.
[[nodiscard]] Result<Opened> open_session(OpenRequest request, core::AppHandle& app,
                                          const SerialState& state);

// The session open under `session_key`, or null. Takes port_sessions for the look-up only.
[[nodiscard]] std::shared_ptr<PortSession> session_of(const SerialState& state,
                                                      const std::string& session_key);

// The latest chunks after `after_seq` of the session open under
// `session_key`, or of its lost USB port waiting to come back, with where its
// numbering stands (chunk_stream.hpp). Fails with "Port {key} is not open".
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
