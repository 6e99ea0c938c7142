#pragma once
// One record of a session log as read back: an element of the `read_log`
// answer. A plain value. Reader and writers are pure functions; any thread.
// (The stored line's own form is log_line.hpp.)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_writer.hpp"

namespace vellox::records {

struct LogEntry {
  uint64_t ts = 0;                   // ms since the Unix epoch
  std::string data;                  // the received or sent text
  std::string dir = "rx";            // "rx" or "tx", or whatever text the line held
  std::optional<std::string> hex{};  // present when the line had a text `hex`

  friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

// Reads one line of `log.jsonl` (without its line end) tolerantly: nothing
// when the line is not one JSON value (surrounding white space allowed,
// nesting at most 127 levels), otherwise an entry in which each missing or
// ill-typed value takes its default (`ts` 0, `data` empty, `dir` "rx", `hex`
// absent); a key given twice counts with its later value. Never fails.
[[nodiscard]] std::optional<LogEntry> log_entry_from_line(std::string_view line);

// Writes `ts`, `data`, `dir`, `hex` in that order, `hex` null when absent.
void write_json(JsonWriter& writer, const LogEntry& entry);

[[nodiscard]] std::string log_entry_to_json(const LogEntry& entry);
// The `read_log` answer: the entries in file order ("[]" when empty).
[[nodiscard]] std::string log_entries_to_json(const std::vector<LogEntry>& entries);

}  // namespace vellox::records
