#pragma once
// Appending lines to a session's log.jsonl: the reader thread's file, kept
// open from chunk to chunk while the folder stays the same, and the send
// commands' lines, each written by opening, appending and closing the file.
// Each line (its line feed included) is written whole within one write()
// while the session's log folder lock is held, so lines never interleave or
// tear; while data arrives back to back, the reader gathers its lines into
// fewer, larger writes.
// The folder is a resolved path (no link in it), and the log is opened
// following no link (core/open_without_links.hpp): a link in the log's place
// or on its way, one put there after the recording started included, and a
// FIFO or a device where the log belongs, fail the write without waiting on
// anything, and a link that leads nowhere creates nothing.
// A write that fails part-way (a full disk) is cut back to its last whole
// line, so the file always ends at a line end and what is written after recovery stays readable.
// A failed write loses only its own lines: the recording goes on, each later
// line is tried again (the file reopened), and writing resumes as soon as the
// disk has room or the folder is back. The first failure of a run of failures,
// whether of a received or a sent line, answers the system's text so that the
// user is told once; the next write that succeeds ends the run and says so,
// so that the user is told that as well.
// Logging never stops the data.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/unique_fd.hpp"
#include "serial/chunk_stream.hpp"
#include "serial/port_session.hpp"

namespace vellox::serial {

inline constexpr std::string_view kLogFileName = "log.jsonl";

// What a write into a recording has for the user: nothing new, the first
// failure of a run of failures (with the system's text), or that writing works
// again after such a run.
struct LogNews {
  enum class Kind : uint8_t { Nothing, Failed, Resumed };
  Kind kind = Kind::Nothing;
  std::string error;  // the system's text, when Failed

  // False only when a run of failures starts here.
  explicit operator bool() const { return kind != Kind::Failed; }
};

// Received lines gathered into one write while data keeps arriving; about
// 32 chunks' lines at most.
inline constexpr std::size_t kHeldLinesLimit = 128 * 1024;

// The reader thread's side. Not thread-safe: owned by one reader thread.
class ReceivedLog {
 public:
  explicit ReceivedLog(std::shared_ptr<LogFolderSlot> slot) : slot_(std::move(slot)) {}

  // Appends `line` (a whole "rx" line, its line feed included) to log.jsonl in the slot's folder
  // when one is set; otherwise closes the file it has open and lets go of held lines. Takes the
  // file the slot opened when the recording started or moved, if any; else opens the file anew
  // when the folder changed (or the last open failed), creating it when missing.
  // With `more_waiting` (the port likely has more data ready), the line may be held back in the
  // slot, to go out with the lines after it in one write once kHeldLinesLimit bytes have gathered,
  // at the next flush(), or before the next sent line.
  // When the file cannot be opened or the lines cannot be written (a full disk, a deleted
  // folder), those lines are lost and the recording goes on. Answers what the write has for the
  // user (see above).
  [[nodiscard]] LogNews append(std::string_view line, bool more_waiting);

  // Appends `line` as above for the chunk `bytes` received at `ts`, then, with
  // the slot still held, numbers the chunk in the session's stream and hands
  // `tell` its mark: a session's chunks are recorded, numbered and told in one
  // order, sent ones included.
  template <class Tell>
  [[nodiscard]] LogNews append(std::string_view line, bool more_waiting,
                               std::span<const uint8_t> bytes, uint64_t ts, Tell&& tell) {
    std::lock_guard lock(slot_->mutex);
    const bool recorded = slot_->folder.has_value();
    LogNews news = append_locked(line, more_waiting);
    slot_->stream->add(ChunkDirection::Received, bytes, {}, ts, recorded, tell);
    return news;
  }

  // Writes the held lines, if any, as append() does.
  [[nodiscard]] LogNews flush();

 private:
  // append() with the slot locked.
  LogNews append_locked(std::string_view line, bool more_waiting);
  // Writes the slot's held lines. Called with the slot locked.
  LogNews write_held_locked();
  // The file log.jsonl in `folder`, opened when not already open. Called with the slot locked.
  Result<> use_file(const std::filesystem::path& folder);
  // Closes the file and drops held lines: the slot has no folder. Called with the slot locked.
  void let_go_locked();

  std::shared_ptr<LogFolderSlot> slot_;
  // The folder of fd_ while it is open (the same folder is the same file: no path built per line).
  std::optional<std::filesystem::path> open_folder_;
  UniqueFd fd_;
  bool fresh_line_ = false;  // the open file does not end at a line end: start with one
};

// log.jsonl in `folder`, opened for appending and created when missing, as
// every writer of the log opens it (no link followed, nothing but a regular
// file taken); the system's text when it cannot be.
[[nodiscard]] Result<UniqueFd> open_log_file(const std::filesystem::path& folder);

// Whether log.jsonl could be created or appended to in `folder`: nothing when
// it can, the system's text otherwise. Leaves no file behind. The caller holds
// the slot's mutex, so no line is appended meanwhile.
[[nodiscard]] Result<> check_log_writable(const std::filesystem::path& folder);

// Appends one "tx" line to log.jsonl in the slot's folder when one is set,
// after the received lines held in the slot, in one write. The caller holds
// `slot.mutex`. When the write fails, the sent line is dropped and the held
// lines stay for the reader thread. Answers what the write has for the user,
// and sets `recorded` when the line went into the log.
[[nodiscard]] LogNews append_sent_line_locked(LogFolderSlot& slot, std::string_view data,
                                              std::string_view hex, uint64_t ts, bool& recorded);
[[nodiscard]] inline LogNews append_sent_line_locked(LogFolderSlot& slot, std::string_view data,
                                                     std::string_view hex, uint64_t ts) {
  bool recorded = false;
  return append_sent_line_locked(slot, data, hex, ts, recorded);
}

// Writes the received lines held in the slot to its folder's log, before the
// recording stops or moves to another folder. The caller holds `slot.mutex`.
void write_held_lines_locked(LogFolderSlot& slot);

}  // namespace vellox::serial
