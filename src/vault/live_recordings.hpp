#pragma once
// The folders that live sessions record into, and the refusal of commands
// that would rename, move, delete or discard one of them (or a folder holding
// one, or one of the recording's own files) under the recording's feet. A folder is live when a
// session of this program records into it (through a reset, or a lost USB port of this program will
// resume into it), or when any program holds its recording lock (serial/recording_lock.hpp):
// another program on the same vault included, whose sessions this one does not know. Locks
// port_sessions, then disconnected_ports, then each recording's lock, one after the other, never
// together.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "serial/serial_state.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// Every folder an open session records into (through a reset, too), and every
// folder a lost USB port resumes recording into when it comes back; links resolved.
[[nodiscard]] std::vector<std::filesystem::path> live_recording_folders(
    const serial::SerialState& state);

// True when `item` is one of `live` or a folder holding one of them.
[[nodiscard]] bool holds_live_recording(const std::filesystem::path& item,
                                        const std::vector<std::filesystem::path>& live);

// True when `item`, or a folder anywhere inside it, holds a recording lock:
// some program records into it now. A link is not followed, in the last place
// or inside.
[[nodiscard]] bool holds_locked_recording(const std::filesystem::path& item);

// What a command that would change a live recording answers: `folder` for the
// recording's folder or one holding it; `file`, with "{}" for the recording's
// folder (vault-relative), for one of its own files (its log, comments,
// metadata or notes, but not a link in their place).
struct LiveRefusal {
  std::string_view folder;
  std::string_view file;
};

// Nothing when `item` holds no live recording, else `refusal`.
[[nodiscard]] Result<> refuse_live_recording(const serial::SerialState& state,
                                             const std::filesystem::path& item,
                                             std::string_view refusal);

// The same for the vault item `rel_path` (refusal.folder), and for a file of
// a live recording (refusal.file). Without a vault, or for a path that breaks
// the vault path rule or leads out of the vault, nothing: the command itself
// answers those.
[[nodiscard]] Result<> refuse_live_item(const serial::SerialState& state, const VaultState& vault,
                                        std::string_view rel_path, const LiveRefusal& refusal);

// The same for saving the Auto Log entry `rel_path` as the recording of
// `port_name`: a recording that this program's session of `port_name` writes
// into the folder is moved along with it; any other live one refuses. A path
// that is no Auto Log entry is left to the command.
[[nodiscard]] Result<> refuse_live_save(const serial::SerialState& state, const VaultState& vault,
                                        const std::string& port_name, std::string_view rel_path,
                                        std::string_view refusal);

// `rel_paths` (vault-relative) without the ones that hold a live recording.
[[nodiscard]] std::vector<std::string> without_live_recordings(const serial::SerialState& state,
                                                               const VaultState& vault,
                                                               std::vector<std::string> rel_paths);

// `rel_paths` without the recordings a session of this program (or its lost
// USB port) recorded into last and may resume into: they are of this run,
// not left behind by an earlier one.
[[nodiscard]] std::vector<std::string> without_resumable_recordings(
    const serial::SerialState& state, const VaultState& vault, std::vector<std::string> rel_paths);

// One spelling per folder, to compare recording folders: links, "." and ".."
// resolved as far as the folder exists.
[[nodiscard]] std::filesystem::path comparable_folder(const std::filesystem::path& path);

inline constexpr std::string_view kCannotRenameLive =
    "Cannot rename a folder while it contains an active recording";
inline constexpr std::string_view kCannotMoveLive =
    "Cannot move a folder while it contains an active recording";
inline constexpr std::string_view kCannotDeleteLive =
    "Cannot delete a folder while it contains an active recording";
inline constexpr std::string_view kCannotDiscardLive =
    "Cannot discard a recording that is still running";

inline constexpr LiveRefusal kRenameLive = {kCannotRenameLive,
                                            "Cannot rename a file of an active recording: {}"};
inline constexpr LiveRefusal kMoveLive = {kCannotMoveLive,
                                          "Cannot move a file of an active recording: {}"};
inline constexpr LiveRefusal kDeleteLive = {kCannotDeleteLive,
                                            "Cannot delete a file of an active recording: {}"};
inline constexpr LiveRefusal kDiscardLive = {kCannotDiscardLive,
                                             "Cannot delete a file of an active recording: {}"};

}  // namespace vellox::vault
