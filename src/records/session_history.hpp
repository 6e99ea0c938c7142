#pragma once
// A session's latest chunks, received and sent, as a window asks for them when
// it missed some (it opened late, reloaded, or was popped out): the
// `get_session_chunks` answer. A plain value; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "records/chunk_mark.hpp"

namespace vellox::records {

struct SessionHistoryChunk {
  ChunkMark mark;
  bool sent = false;  // "tx" when set, else "rx"
  uint64_t ts = 0;
  std::vector<uint8_t> bytes;
  std::string text;  // a sent chunk's text as recorded; empty for received ones
};

struct SessionHistory {
  uint64_t next_seq = 1;        // the number the session's next chunk takes
  uint64_t recording = 0;       // the log the session's line numbers count in now
  uint64_t first_seq = 1;       // the oldest chunk still kept (next_seq when none)
  uint64_t recorded_lines = 0;  // the lines the recording `recording` holds so far
  // Received bytes of the unfinished line before the first chunk answered,
  // when that is the oldest kept.
  std::vector<uint8_t> line_start;
  std::vector<SessionHistoryChunk> chunks;
};

// {"chunks":[{"base64","data","dir","line","recording","seq","ts"}…],"firstSeq","lineStart"
// (base64),"nextSeq","recordedLines","recording"}; keys in sorted order, compact.
[[nodiscard]] std::string session_history_to_json(const SessionHistory& history);

}  // namespace vellox::records
