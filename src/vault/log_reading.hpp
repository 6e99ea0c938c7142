#pragma once
// read_log: the records of one session's log.jsonl, read leniently so that a
// log cut short by a crash, or being appended to right now, still opens. The
// whole file is read at once; lines that are blank, not UTF-8 or not JSON are
// skipped.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "records/log_entry.hpp"
#include "vault/vault_state.hpp"

namespace vellox::vault {

// The records of a log's whole text, in order: lines end at "\n" (one "\r"
// before it dropped; a last line without a line end is taken as it is).
[[nodiscard]] std::vector<records::LogEntry> log_entries_of(std::string_view text);

// The records of `rel_folder_path`/log.jsonl; [] when there is no log.
// Fails with the vault texts, the system's text, or
// "stream did not contain valid UTF-8" when the file is not UTF-8 text and
// not one of its lines could be read.
[[nodiscard]] Result<std::vector<records::LogEntry>> read_log(const VaultState& state,
                                                              const std::string& rel_folder_path);

}  // namespace vellox::vault
