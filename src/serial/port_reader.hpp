#pragma once
// The reader thread of one open session: reads chunks of up to 4,096 bytes,
// logs each while the session records (the lines of chunks that arrive back
// to back gathered into fewer writes, written once the port falls quiet), copies it to the
// WebSocket feed while a client listens and emits it as "serial-data". A read failure other than a
// time-out ends the session: a USB port is parked for the reconnect task and
// announced with "serial-disconnected", any other port with "serial-error"
// and "session-closed" (its opening lost);
// a session that is no longer this thread's (closed, reset, reopened) is left
// alone and nothing is announced. A log that cannot be written loses only the
// lines it could not take; the recording goes on, each run of failures is
// announced once with "recording-error", and its end with "recording-resumed".

#include <cstdint>
#include <memory>
#include <string>

#include "core/app_handle.hpp"
#include "serial/port_device.hpp"
#include "serial/port_session.hpp"
#include "serial/serial_state.hpp"
#include "serial/stop_signal.hpp"

namespace vellox::serial {

inline constexpr std::size_t kReadChunkBytes = 4096;

struct ReaderInputs {
  StopReceiver stop;
  PortDevice device;  // the session's first handle, read only by this thread
  std::string session_key;
  uint64_t session_id = 0;
  std::shared_ptr<LogFolderSlot> log_folder;
  SerialState state;
};

// The thread's body. Runs until a stop, the loss of the session's stop sender
// or a read failure. `app` must outlive it.
void port_reader_thread(ReaderInputs inputs, core::AppHandle& app);

}  // namespace vellox::serial
