#pragma once
// Appending lines to a session's log.jsonl: the reader thread's file, kept
// open from chunk to chunk while the folder stays the same, and the send
// commands' lines, each written by opening, appending and closing the file.
// Each line (its line feed included) is written by one write() while the
// session's log folder lock is held, so lines never interleave or tear.
// A write that fails part-way (a full disk) is cut back, so the file always
// ends at a line end and what is written after recovery stays readable.
// The reader thread stops recording at the first failure and answers the
// system's text for the user; a failed "tx" line is dropped silently.
// Logging never stops the data.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/unique_fd.hpp"
#include "serial/port_session.hpp"

namespace vellox::serial {

inline constexpr std::string_view kLogFileName = "log.jsonl";

// The reader thread's side. Not thread-safe: owned by one reader thread.
class ReceivedLog {
 public:
  explicit ReceivedLog(std::shared_ptr<LogFolderSlot> slot) : slot_(std::move(slot)) {}

  // Appends `line` (a whole "rx" line, its line feed included) to log.jsonl in the slot's folder
  // when one is set; otherwise closes the file it has open. Opens the file anew when the folder
  // changed (or the last open failed), creating it when missing.
  // When the file cannot be opened or the line cannot be written (a full disk, a deleted
  // folder), recording stops: the slot's folder is cleared, and the system's text is answered
  // once.
  [[nodiscard]] Result<> append(std::string_view line);

 private:
  // The file log.jsonl in `folder`, opened when not already open. Called with the slot locked.
  Result<> use_file(const std::filesystem::path& folder);

  std::shared_ptr<LogFolderSlot> slot_;
  // The folder of fd_ while it is open (the same folder is the same file: no path built per line).
  std::optional<std::filesystem::path> open_folder_;
  UniqueFd fd_;
  bool fresh_line_ = false;  // the open file does not end at a line end: start with one
};

// Whether log.jsonl could be created or appended to in `folder`: nothing when
// it can, the system's text otherwise. Leaves no file behind. The caller holds
// the slot's mutex, so no line is appended meanwhile.
[[nodiscard]] Result<> check_log_writable(const std::filesystem::path& folder);

// Appends one "tx" line to log.jsonl in the slot's folder when one is set.
// The caller holds `slot.mutex`.
void append_sent_line_locked(const LogFolderSlot& slot, std::string_view data, std::string_view hex,
                             uint64_t ts);

}  // namespace vellox::serial
