#pragma once
// Automatic recordings: every opened port is recorded at once into a fresh
// session folder directly under "Auto Log"; saving or recovering one moves it
// into "Inbox" under a name, discarding deletes it, and the orphan scan lists
// the ones an earlier run left behind. Automatic recordings have no index row.
// Run on the event-loop thread, one at a time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "serial/recording_lock.hpp"
#include "serial/serial_state.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// The port name without "/dev/" and "\\.\", and with every other "/" and "\"
// made "-", so that a label is always one folder name ("/dev/pts/3" gives "pts-3").
[[nodiscard]] std::string port_label(std::string_view port_name);

// Checks a path argument that must name something inside "Auto Log": `refusal`
// when it does not begin with "Auto Log/" or names "Auto Log" itself,
// "Invalid path" when it breaks the vault path rule.
[[nodiscard]] Result<> check_autolog_entry(const std::string& rel_path, std::string_view refusal);

// A new recording folder for `port_name`, whose USB identity is `device_id`
// if any; answers "Auto Log/<label>_<time>[ n]".
[[nodiscard]] Result<std::string> create_autolog_folder(const VaultState& state,
                                                        const std::string& port_name,
                                                        std::optional<std::string> device_id,
                                                        uint32_t baud_rate);

// A new recording folder as create_autolog_folder makes it, and its recording
// lock (null when it could not be had), taken once the folder exists and
// before its metadata.json makes it a recording that a scan lists: another
// program never finds it unmarked while the lock is held.
struct AutologRecording {
  std::string rel_path;  // "Auto Log/<label>_<time>[ n]"
  std::shared_ptr<const serial::RecordingLock> lock;
};
[[nodiscard]] Result<AutologRecording> create_autolog_recording(
    const VaultState& state, const std::string& port_name, std::optional<std::string> device_id,
    uint32_t baud_rate);

// Names the recording `old_rel_path` and moves it to "Inbox" while the port
// `port_name` (when open, or lost and waiting to come back) goes on recording
// into the new folder without losing a line. Answers "Inbox/<name>". Refused
// when the recording is no longer at `old_rel_path` (see recording_places.hpp);
// the vault remembers where it went.
[[nodiscard]] Result<std::string> save_autolog(serial::SerialState& app_state, VaultState& state,
                                               const std::string& port_name,
                                               const std::string& old_rel_path,
                                               const std::string& new_name);

[[nodiscard]] Result<> discard_autolog(const VaultState& state, const std::string& rel_path);

// The recordings directly in "Auto Log" (folders holding metadata.json), in listing order.
[[nodiscard]] Result<std::vector<std::string>> scan_autolog_orphans(const VaultState& state);

// Moves the recording `rel_path` into "Inbox" under `new_name`. Answers "Inbox/<name>".
[[nodiscard]] Result<std::string> recover_autolog_orphan(const VaultState& state,
                                                         const std::string& rel_path,
                                                         const std::string& new_name);

}  // namespace vellox::vault
