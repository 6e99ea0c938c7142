#pragma once
// One numbering of a session's chunks, received and sent, shared by its
// recording and by every window. Each chunk the reader reads and each send of
// the page's commands takes the next sequence number, in the order the chunks
// go into the recording, and is told (emitted) in that order while the stream
// is held, so a window sees a session's chunks in sequence and knows from a
// jump that it missed some. A chunk that goes into the recording also carries
// the recording's number of the first text line it completes (or, sent, is):
// the recording's lines are its sent records, one line each, and its received
// text split at line feeds, so that number is the count of such lines the log
// held before the chunk. `recording` tells which log that count is of: it
// changes when the session records into another log, and stays when the same
// log is moved (an Auto Log save) or recorded into again (Resume).
//
// The stream keeps the session's latest chunks (kHistoryBytes, kHistoryChunks)
// for a window that missed them: one that opened late, reloaded or was popped
// out asks for them instead of guessing.
//
// The stream outlives a reset and a lost USB port's wait: the reopened session
// goes on with the same numbers. Thread-safe: its mutex comes after a
// session's log_folder lock and before the window host's locks (an emit).

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/chunk_mark.hpp"
#include "records/session_history.hpp"

namespace vellox::serial {

inline constexpr std::size_t kHistoryBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kHistoryChunks = 10'000;
// At most this much of the unfinished received line before the history's
// first chunk is kept for a window that starts there.
inline constexpr std::size_t kHistoryLineStartBytes = 64 * 1024;

enum class ChunkDirection : uint8_t { Received, Sent };

using records::ChunkMark;

class ChunkStream {
 public:
  // How a recording place change relates to the log the numbers count in.
  enum class Place : uint8_t { Set, Moved };

  // Numbers a chunk and, with the stream held, hands `tell` its mark, so
  // chunks are told in the order they are numbered. `recorded`: the chunk goes
  // into the recording's log. `text`: a sent chunk's text as recorded. The
  // caller holds the session's log_folder lock.
  template <class Tell>
  void add(ChunkDirection direction, std::span<const uint8_t> bytes, std::string_view text,
           uint64_t ts, bool recorded, Tell&& tell) {
    std::lock_guard lock(mutex_);
    const ChunkMark mark = mark_next(direction, bytes, recorded);
    keep(mark, direction, bytes, text, ts);
    tell(mark);
  }

  // The session records into `folder` from now on (none: it stopped). With
  // Place::Set, a folder other than the one the numbers count in starts a new
  // count at the lines its log holds (`count_lines` reads them); with
  // Place::Moved the log moved there whole and the count goes on. The caller
  // holds the session's log_folder lock.
  void follow_place(const std::optional<std::filesystem::path>& folder, Place how);

  // The chunks after `after_seq` still kept, and where the stream stands.
  [[nodiscard]] records::SessionHistory since(uint64_t after_seq) const;

  // The recording the numbers count in now.
  [[nodiscard]] uint64_t recording() const;

 private:
  static uint64_t first_free_seq();
  ChunkMark mark_next(ChunkDirection direction, std::span<const uint8_t> bytes, bool recorded);
  void keep(const ChunkMark& mark, ChunkDirection direction, std::span<const uint8_t> bytes,
            std::string_view text, uint64_t ts);
  void forget_oldest();

  mutable std::mutex mutex_;  // lock order: after a session's log_folder
  // Guarded by mutex_, like everything below. A new stream starts above every
  // number any stream took so far, so a reopened port's chunks never look
  // like ones a window already has of the port's earlier session.
  uint64_t next_seq_ = first_free_seq();
  uint64_t recording_ = 0;
  uint64_t recorded_lines_ = 0;
  std::optional<std::filesystem::path> counted_folder_;
  std::deque<records::SessionHistoryChunk> history_;
  std::size_t history_bytes_ = 0;
  // Received bytes of the unfinished line before history_'s first chunk.
  std::vector<uint8_t> line_start_;
};

// The text lines of the log.jsonl in `folder`, as the recording numbers them:
// one per sent record, one per line feed of the received records. 0 when the
// log is missing or unreadable; lines that are not records count nothing.
[[nodiscard]] uint64_t count_recorded_lines(const std::filesystem::path& folder);

}  // namespace vellox::serial
