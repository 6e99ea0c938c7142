#pragma once
// The stored form of one `log.jsonl` line, received or sent: a compact JSON
// object with the keys `data`, `dir`, `hex`, `ts` in that order, all four
// always present, strings escaped as in json_writer.hpp. The line end is the
// caller's: one line feed after the closing brace. Pure functions; any thread.
// (Reading a line back is log_entry.hpp's `log_entry_from_line`.)

#include <cstdint>
#include <string>
#include <string_view>

namespace vellox::records {

// Which way the logged bytes went.
enum class LogDirection { Received, Sent };

struct LogLine {
  std::string_view data;  // the chunk's decoded text, or the text or hex text sent
  LogDirection dir = LogDirection::Received;
  std::string_view hex;  // the bytes' hex text
  uint64_t ts = 0;       // milliseconds since the Unix epoch
};

// Appends the line's JSON object, without a line end, to `out` (which a
// caller may keep and reuse between lines).
void append_log_line(std::string& out, const LogLine& line);

// The line's JSON object without a line end.
[[nodiscard]] std::string log_line_to_json(const LogLine& line);

}  // namespace vellox::records
