#pragma once
// Where each session's recording is, as every window must know it. A command
// that changes a session's recording folder announces the new place to every
// window ("recording-changed"). A page that still names a folder the recording
// has left (a second window saved it meanwhile) is answered with the place the
// recording went to, or refused, and never makes a folder beside it: the
// notes and comments it writes follow the recording, and a save of it is
// refused with a text that names the current place.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/event_sink.hpp"
#include "core/result.hpp"
#include "serial/serial_state.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// The vault-relative form of a recording folder; none without a folder, without a
// vault, or for a folder outside the vault.
[[nodiscard]] std::optional<std::string> relative_recording_folder(
    const std::optional<std::filesystem::path>& folder,
    const std::optional<std::filesystem::path>& vault_root);

// Emits "recording-changed" {port, relFolderPath} with where the session (or
// the lost USB port) under `session_key` records now; null when it does not.
// Announcements are made one at a time, each reading the place as it is when
// it is sent, so the last one every window hears names the current place.
void announce_recording(core::EventSink& events, const serial::SerialState& sessions,
                        const VaultState& vault, const std::string& session_key);

// "This recording has moved to {place_rel}".
[[nodiscard]] Error recording_moved(std::string_view place_rel);
// The same for the folder `place` of the vault at `root`.
[[nodiscard]] Error recording_moved(const std::filesystem::path& place,
                                    const std::filesystem::path& root);
// "No recording at {rel}".
[[nodiscard]] Error no_recording_at(std::string_view rel);

// The folder that the notes and comments a page names by `rel` belong in;
// `folder` is `rel` resolved by `bounds`. A session folder (one holding
// metadata.json) is itself; a folder a recording left in this run gives the
// folder it went to; any other folder inside "Auto Log" holds no recording
// and is refused ("No recording at {rel}"); a folder elsewhere is itself.
[[nodiscard]] Result<std::filesystem::path> place_of_session_files(
    const VaultState& vault, const VaultBounds& bounds, const std::filesystem::path& folder,
    std::string_view rel);

// Refuses to save `old_folder` (named `old_rel` by the page) as the recording
// of `port_name` when the recording is no longer there: the port records into
// another folder ("This recording has moved to {place}"), or, while it records
// nowhere, the folder was saved elsewhere in this run (the same text), is gone
// (the system's text) or holds no recording ("No recording at {old_rel}").
[[nodiscard]] Result<> check_recording_still_at(const serial::SerialState& sessions,
                                                const VaultState& vault,
                                                const std::filesystem::path& root,
                                                const std::string& port_name,
                                                const std::filesystem::path& old_folder,
                                                std::string_view old_rel);

}  // namespace vellox::vault
