/*
 * Numbers a session's chunks, keeps the latest of them in a bounded history and answers which ones
 * came after a given number. A chunk gets its mark from mark_next, and keep then stores it under
 * that mark, dropping the oldest chunks once a limit is passed. Line numbers count within one
 * recording; follow_place starts a new count from the log on disk when the session goes to another
 * folder without having been moved there.
 */
#include "serial/chunk_stream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "core/unique_fd.hpp"
#include "records/log_entry.hpp"
#include "serial/session_log.hpp"

namespace vellox::serial {
namespace {

uint64_t line_feeds(std::span<const uint8_t> bytes) {
  return static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), uint8_t{'\n'}));
}

// Counts by the same rule as mark_next, so that a log read back gives the number reached while it
// was written: one line for a sent record, the line feeds for others. An unreadable record counts
// 0.
uint64_t lines_of_record(std::string_view line) {
  const auto entry = records::log_entry_from_line(line);
  if (!entry) return 0;
  if (entry->dir == "tx") return 1;
  return static_cast<uint64_t>(std::count(entry->data.begin(), entry->data.end(), '\n'));
}

// The highest sequence number any stream has taken.
std::atomic<uint64_t> highest_seq{0};

// Raises the shared maximum without a lock. A failed exchange reloads `seen`, so the loop ends
// once this number is stored or another thread has stored one at least as high.
void note_taken(uint64_t seq) {
  uint64_t seen = highest_seq.load(std::memory_order_relaxed);
  while (seen < seq && !highest_seq.compare_exchange_weak(seen, seq, std::memory_order_relaxed)) {
  }
}

}  // namespace

// One past the highest number noted so far in this process, so 1 before any chunk.
uint64_t ChunkStream::first_free_seq() { return highest_seq.load(std::memory_order_relaxed) + 1; }

ChunkMark ChunkStream::mark_next(ChunkDirection direction, std::span<const uint8_t> bytes,
                                 bool recorded) {
  ChunkMark mark{next_seq_++, std::nullopt, recording_};
  note_taken(mark.seq);
  if (!recorded) return mark;
  // The mark holds the count before this chunk: with 4 lines recorded, a received "a\nb\n" is
  // marked 4 and the count moves to 6. An unrecorded chunk takes a sequence number but no line.
  mark.line = recorded_lines_;
  recorded_lines_ += direction == ChunkDirection::Sent ? 1 : line_feeds(bytes);
  return mark;
}

void ChunkStream::keep(const ChunkMark& mark, ChunkDirection direction,
                       std::span<const uint8_t> bytes, std::string_view text, uint64_t ts) {
  history_.push_back(records::SessionHistoryChunk{mark,
                                                  direction == ChunkDirection::Sent,
                                                  ts,
                                                  {bytes.begin(), bytes.end()},
                                                  std::string(text)});
  history_bytes_ += bytes.size() + text.size();
  // The byte limit spares the newest chunk, so one larger than kHistoryBytes is still kept; the
  // loop thus never empties the history by size alone.
  while (history_.size() > kHistoryChunks ||
         (history_bytes_ > kHistoryBytes && history_.size() > 1)) {
    forget_oldest();
  }
}

void ChunkStream::forget_oldest() {
  records::SessionHistoryChunk& oldest = history_.front();
  history_bytes_ -= oldest.bytes.size() + oldest.text.size();
  if (!oldest.sent) {
    const auto& bytes = oldest.bytes;
    // Searching backwards, base() points just past the last line feed: dropping "ab\ncd" leaves
    // "cd" as the line start. Without a feed it is the chunk's beginning, so the whole chunk
    // extends the unfinished line.
    const auto last_feed = std::find(bytes.rbegin(), bytes.rend(), uint8_t{'\n'});
    if (last_feed != bytes.rend()) line_start_.clear();
    line_start_.insert(line_start_.end(), last_feed.base(), bytes.end());
    // A line that never ends would grow without bound, so only its latest bytes stay.
    if (line_start_.size() > kHistoryLineStartBytes) {
      line_start_.erase(line_start_.begin(),
                        line_start_.end() - static_cast<std::ptrdiff_t>(kHistoryLineStartBytes));
    }
  }
  history_.pop_front();
}

void ChunkStream::follow_place(const std::optional<std::filesystem::path>& folder, Place how) {
  if (!folder) return;  // stopped: a Resume into the same folder counts on
  // Counted outside the stream's lock: reading a long log holds up no chunk.
  std::optional<uint64_t> counted;
  {
    std::lock_guard lock(mutex_);
    if (counted_folder_ == folder) return;
    // A moved log keeps its lines, so the count and the recording number go on unchanged.
    if (how == Place::Moved) {
      counted_folder_ = folder;
      return;
    }
  }
  // The caller holds the session's log_folder lock, so the log cannot grow meanwhile.
  counted = count_recorded_lines(*folder);
  std::lock_guard lock(mutex_);
  counted_folder_ = folder;
  recorded_lines_ = *counted;
  ++recording_;
}

records::SessionHistory ChunkStream::since(uint64_t after_seq) const {
  std::lock_guard lock(mutex_);
  records::SessionHistory slice;
  slice.next_seq = next_seq_;
  slice.recording = recording_;
  slice.recorded_lines = recorded_lines_;
  slice.first_seq = history_.empty() ? next_seq_ : history_.front().mark.seq;
  auto from = std::find_if(
      history_.begin(), history_.end(),
      [&](const records::SessionHistoryChunk& chunk) { return chunk.mark.seq > after_seq; });
  // The line start belongs directly before the oldest kept chunk. With 5, 6 and 7 kept, asking
  // after 3 includes it; asking after 5 starts at 6 and leaves it out.
  if (from == history_.begin()) slice.line_start = line_start_;
  slice.chunks.assign(from, history_.end());
  return slice;
}

uint64_t ChunkStream::recording() const {
  std::lock_guard lock(mutex_);
  return recording_;
}

uint64_t count_recorded_lines(const std::filesystem::path& folder) {
  const auto path = folder / kLogFileName;
  // O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW refuses a symbolic link as
  // the log file itself. Anything but a regular file counts as 0 lines.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  uint64_t lines = 0;
  std::string pending;
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer.data(), static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
      lines += lines_of_record(std::string_view(pending).substr(start, end - start));
      start = end + 1;
    }
    // What remains is the start of a record that the next read goes on with.
    pending.erase(0, start);
  }
  // The last record may lack its line feed.
  if (!pending.empty()) lines += lines_of_record(pending);
  return lines;
}

}  // namespace vellox::serial
