#pragma once
// The open-ports map and the list of lost USB ports waiting to come back.
//
// Lock order, everywhere: PortSessions::mutex, then DisconnectedPorts::mutex
// or a session's log_folder; a session's port_handle, then its log_folder.
// The two lists are held together only to make "is it still open / still
// waiting" and the change that depends on it one step. PortSessions::mutex is
// held for look-ups and for taking a session off the map (its recording
// handed over in the same step, under its log_folder lock), never across file
// or device work and never while taking a port_handle: a command looks the
// session up, lets go of the map and then takes the session's own locks. A
// folder's recording lock (serial/recording_lock.hpp, a file lock between
// programs) is taken inside the log_folder lock and never waited on for long,
// so it adds no step to the order.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/unique_fd.hpp"
#include "serial/chunk_stream.hpp"
#include "serial/port_device.hpp"
#include "serial/port_settings.hpp"
#include "serial/stop_signal.hpp"

namespace vellox::serial {

class RecordingLock;  // serial/recording_lock.hpp

// The write side of an open port, shared by the session and any pending
// clear-break thread; the device is released once the reader's handle and
// this one are both closed.
struct SharedPort {
  explicit SharedPort(PortDevice d) : device(std::move(d)) {}
  std::mutex mutex;   // lock order: before log_folder; never taken under port_sessions
  PortDevice device;  // guarded by mutex: every write, baud change, input clear and break
};

// Where a session records: empty while not logging, else the absolute folder
// whose log.jsonl receives the received and sent lines. Every append to that
// log.jsonl (by the reader thread and by the send commands) is made while
// `mutex` is held, so a holder of `mutex` sees the file complete, but for the
// received lines still held in `held_lines`, and may move the recording to
// another folder without losing a line: held lines go to the folder the slot
// names when they are written. `folder` and `lock` change together
// (set_log_folder_locked): while its session is open, the slot holds the
// recording lock of the folder it names, so that other programs leave the
// folder alone; a session that leaves the open-ports map lets go of it.
struct LogFolderSlot {
  std::mutex mutex;                             // lock order: last
  std::optional<std::filesystem::path> folder;  // guarded by mutex
  std::shared_ptr<const RecordingLock> lock;    // guarded by mutex; null when none is held
  // The log of `folder`, opened when the recording starts or moves there
  // (set_log_folder_locked) and taken by the reader for its first line, so
  // that descriptors running short later keep no line out. Empty once taken,
  // or when it could not be opened (the reader then opens it itself).
  // Guarded by mutex.
  UniqueFd opened_log;
  // Whole received lines, in order, that the reader keeps back while a burst
  // of data goes on, to write them with one write; a sent line is written
  // after them. Guarded by mutex.
  std::string held_lines;
  // The session's one numbering of chunks, which outlives this slot through a
  // reset or a lost port's wait. Never null; replaced only before the slot is shared.
  std::shared_ptr<ChunkStream> stream = std::make_shared<ChunkStream>();
  // The last write to the folder's log failed and the user was told; the next
  // one that succeeds clears it. Guarded by mutex.
  bool failing = false;
  // Set by close, reset and a lost device in the same step as the session
  // leaves the open-ports map (that map's lock held), and never cleared: a command that found the
  // session before then and only now holds `mutex` must look the port up again instead of changing
  // where a closed or lost session records. Guarded by mutex.
  bool detached = false;
};

// One open port, the value of the open-ports map under its session key.
// Dropping it stops the reader thread and closes the write side.
struct PortSession {
  uint64_t id = 0;         // unique per opening; tells a reopened session from the one before
  StopSender stop_signal;  // the reader thread stops when this is sent or dropped
  PortSettings
      settings;  // as opened; the baud rate follows set_baud_rate. Guarded by port_sessions
  std::optional<UsbDeviceId> usb_id;  // present for ports listed as USB when opened
  std::string device_path;            // the path opened; differs from the key after a reconnect
  std::shared_ptr<SharedPort> port_handle;    // never null
  std::shared_ptr<LogFolderSlot> log_folder;  // never null; also held by the reader thread
};

// A lost USB port waiting to be reopened under its session key.
struct DisconnectedPort {
  std::string session_key;
  PortSettings settings;
  std::optional<UsbDeviceId> usb_id;  // an entry without one is never reopened
  std::optional<std::filesystem::path>
      log_folder;                // the lost session's recording, resumed on reopen
  uint64_t lost_session_id = 0;  // the id of the session that was lost
  // The recording lock of `log_folder`, kept while the port is waiting.
  std::shared_ptr<const RecordingLock> log_lock = nullptr;
  // The lost session's numbering of chunks, which the reopened one goes on with.
  std::shared_ptr<ChunkStream> stream = nullptr;
};

struct PortSessions {
  std::mutex mutex;  // lock order: first; held for look-ups and to take a session off the map
  std::unordered_map<std::string, std::shared_ptr<PortSession>> sessions;  // guarded by mutex
};

struct DisconnectedPorts {
  std::mutex mutex;  // lock order: after port_sessions; never with a port's locks
  std::vector<DisconnectedPort> ports;  // guarded by mutex; in the order added
};

// Removes every entry under `session_key`, keeping the others in order; the
// caller holds the list's lock. Answers how many were removed.
std::size_t forget_disconnected_port(std::vector<DisconnectedPort>& ports,
                                     const std::string& session_key);

}  // namespace vellox::serial
