#pragma once
// Appending lines to a session's log.jsonl: the reader thread's file, kept
// open from chunk to chunk while the folder stays the same, and the send
// commands' lines, each written by opening, appending and closing the file.
// Each line (its line feed included) is written by one write() while the
// session's log folder lock is held, so lines never interleave or tear.
// Failures to open or write are ignored: logging never stops the data.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
  void append(std::string_view line);

 private:
  // The file log.jsonl in `folder`, opened when not already open. Called with the slot locked.
  bool use_file(const std::filesystem::path& folder);

  std::shared_ptr<LogFolderSlot> slot_;
  // The folder of fd_ while it is open (the same folder is the same file: no path built per line).
  std::optional<std::filesystem::path> open_folder_;
  UniqueFd fd_;
};

// Appends one "tx" line to log.jsonl in the slot's folder when one is set.
// The caller holds `slot.mutex`.
void append_sent_line_locked(const LogFolderSlot& slot, std::string_view data, std::string_view hex,
                             uint64_t ts);

}  // namespace vellox::serial
