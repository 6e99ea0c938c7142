#pragma once
// A session's recording wherever its key has it: with its open session, with
// the reset under way, or with the lost USB port waiting to come back (see
// LogFolderSlot in port_session.hpp). Looks take port_sessions, then
// disconnected_ports, in one step, so that a recording moving between these
// places is always found in one of them; a recording's own lock is taken
// after both are let go of.

#include <functional>
#include <memory>
#include <string>

#include "serial/port_session.hpp"
#include "serial/serial_state.hpp"

namespace vellox::serial {

// Where a recording is looked for.
enum class Carrier {
  OpenSession,  // the open session's only
  Any,          // also through a reset, and while a lost USB port waits
};

// The recording under `session_key`, or null when none goes on there.
[[nodiscard]] std::shared_ptr<LogFolderSlot> recording_of(const SerialState& state,
                                                          const std::string& session_key,
                                                          Carrier carrier);

// Runs `change` on the recording under `session_key` with the recording's lock
// held; one that ended between the look and the lock is looked up again.
// False, and nothing run, when no recording goes on there.
[[nodiscard]] bool with_recording(const SerialState& state, const std::string& session_key,
                                  Carrier carrier,
                                  const std::function<void(LogFolderSlot&)>& change);

// Ends a recording that left the last place its key had for it: marks it
// detached and answers its recording lock, for the caller to let go of once it
// holds no lock (a file is closed). The caller may hold port_sessions, no other lock.
[[nodiscard]] std::shared_ptr<const RecordingLock> end_recording(LogFolderSlot& slot);

}  // namespace vellox::serial
