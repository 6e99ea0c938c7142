#pragma once
// The open-ports map and the list of lost USB ports waiting to come back.
//
// Lock order, everywhere: PortSessions::mutex, then DisconnectedPorts::mutex
// or a session's log_folder; a session's port_handle, then its log_folder.
// The two lists are held together only to make "is it still open / still
// waiting" and the change that depends on it one step. PortSessions::mutex is
// held for look-ups and for taking a session off the map (its recording
// handed on in the same step: to the reset under way, to the lost port's
// entry, or ended under its log_folder lock), never across file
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

// A session's recording: where it records (empty while not logging, else the
// absolute folder whose log.jsonl receives the received and sent lines). Every
// append to that log.jsonl (by the reader thread and by the send commands) is
// made while `mutex` is held, so a holder of `mutex` sees the file complete,
// but for the received lines still held in `held_lines`, and may move the
// recording to another folder without losing a line: held lines go to the
// folder the slot names when they are written. `folder` and `lock` change
// together (set_log_folder_locked): while the recording goes on, the slot holds
// the recording lock of the folder it names, so that other programs leave the
// folder alone.
//
// The recording outlives the session that started it: a reset hands the slot
// itself to the session that reopens the port, a lost USB port keeps it while
// it waits and hands it to the session that reopens it, so a move made
// meanwhile (a save) is where the reopened session goes on recording. Until it
// ends it is always in one place under its key: its open session, the reset
// under way (PortSessions::resetting) or the lost port's entry.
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
  // The session's one numbering of chunks, which goes with the recording
  // through a reset or a lost port's wait. Never null; never replaced.
  std::shared_ptr<ChunkStream> stream = std::make_shared<ChunkStream>();
  // The last write to the folder's log failed and the user was told; the next
  // one that succeeds clears it. Guarded by mutex.
  bool failing = false;
  // Set when the recording ends, in the same step as it leaves the last place
  // its key had for it (a close, a loss of a port that does not wait to come
  // back, a reset or reconnect that could not reopen it, a waiting port
  // forgotten), and never cleared: a command that found the recording before
  // then and only now holds `mutex` must look the port up again instead of
  // changing where a closed session records. Guarded by mutex.
  bool detached = false;
  // The folder it recorded into last, kept when recording stops (what a page offers to resume).
  // Guarded by mutex.
  std::optional<std::filesystem::path> last_folder;
};

// One opening of a port by open_port. A reset and a reconnect go on with the
// opening they reopen, so every window goes on showing it in the same tab; a
// port closed and opened again is a new opening.
struct Opening {
  uint64_t id = 0;         // unique per opening: the id of its first session
  uint64_t opened_at = 0;  // milliseconds since the Unix epoch
};

// One open port, the value of the open-ports map under its session key.
// Dropping it stops the reader thread and closes the write side.
struct PortSession {
  uint64_t id = 0;  // unique per session; tells a reset or reconnected session from the one before
  Opening opening;  // constant once the session is in the map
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
  uint64_t lost_session_id = 0;       // the id of the session that was lost
  // The lost session's recording (never null), kept with its folder's
  // recording lock while the port waits, and carried on by the session that reopens it.
  std::shared_ptr<LogFolderSlot> recording;
  Opening opening{};  // the opening the session that reopens it goes on with
};

struct PortSessions {
  std::mutex mutex;  // lock order: first; held for look-ups and to take a session off the map
  std::unordered_map<std::string, std::shared_ptr<PortSession>> sessions;  // guarded by mutex
  // The recording of each session that reset_port took off the map and is
  // opening again, until the reopened session carries it on (or the reopen
  // failed and it ended). Guarded by mutex.
  std::unordered_map<std::string, std::shared_ptr<LogFolderSlot>> resetting;
};

struct DisconnectedPorts {
  std::mutex mutex;  // lock order: after port_sessions; never with a port's locks
  std::vector<DisconnectedPort> ports;  // guarded by mutex; in the order added
};

// Removes every entry under `session_key`, keeping the others in order; the
// caller holds the list's lock. Answers the removed entries, whose recordings
// the caller ends (serial/session_recording.hpp) once it let go of the list.
[[nodiscard]] std::vector<DisconnectedPort> forget_disconnected_port(
    std::vector<DisconnectedPort>& ports, const std::string& session_key);

}  // namespace vellox::serial
