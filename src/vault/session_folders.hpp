#pragma once
// Session folders: a folder holding metadata.json, notes.md and comments.json
// (log.jsonl comes with the first logged line). What a new one holds, how it
// is named and where the device id comes from are shared by the folders made
// by hand (create_session_folder, recorded in the index) and the automatic
// recordings (autolog.hpp). Run on the event-loop thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "records/session_metadata.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// The name under which a new folder is made in `parent`: `base` when nothing
// exists there, else `base` followed by " 2", " 3", … (the first free one).
// A path whose state cannot be read counts as free.
[[nodiscard]] std::string first_free_name(const std::filesystem::path& parent,
                                          const std::string& base);

// Creates a new folder in `parent` under the first free name of the same
// sequence and answers that name. Each candidate is taken by one mkdir, so
// when another program (or thread) takes a name first, this one moves on to
// the next: two callers never share a folder. Fails with the system's text.
[[nodiscard]] Result<std::string> create_free_folder(const std::filesystem::path& parent,
                                                     const std::string& base);

// `moment` in local time as "%Y-%m-%d_%H-%M".
[[nodiscard]] std::string session_time_text(std::chrono::system_clock::time_point moment);

// A session id: `prefix` and 8 random lower-case hexadecimal digits.
[[nodiscard]] std::string new_session_id(const std::string& prefix);

// The metadata of a new session folder: fixed line settings (8, "none", 1),
// no end, no counts. `device_id` is the port's USB identity, if any.
[[nodiscard]] records::SessionMetadata new_session_metadata(std::string id, std::string name,
                                                            std::string port_name,
                                                            std::optional<std::string> device_id,
                                                            uint32_t baud_rate, int64_t started_at);

// Writes metadata.json, then an empty notes.md, then comments.json holding
// "[]"; the first failure ends it with the system's text.
[[nodiscard]] Result<> write_new_session_files(const std::filesystem::path& folder,
                                               const records::SessionMetadata& metadata);

// create_session_folder: a new session folder for a live port under
// `parent_rel_path` ("" is the root), recorded in the index. Answers its
// relative path. `device_id` is the port's USB identity, if any.
[[nodiscard]] Result<std::string> create_session_folder(VaultState& state,
                                                        const std::string& port_name,
                                                        std::optional<std::string> device_id,
                                                        uint32_t baud_rate,
                                                        const std::string& parent_rel_path);

}  // namespace vellox::vault
