#pragma once
// Where one chunk of a session, received or sent, stands in that session: its
// sequence number (one numbering of received and sent chunks, in recording
// order) and, when it went into the recording, the recording's number of the
// first text line it completes or is, with the recording that number counts
// in. A plain value; its keys ride on "serial-data" and "serial-sent".

#include <cstdint>
#include <optional>
#include <string>

namespace vellox::records {

struct ChunkMark {
  uint64_t seq = 0;
  std::optional<uint64_t> line;  // none: not recorded
  uint64_t recording = 0;        // which log `line` counts in; 0 before the session first recorded

  friend bool operator==(const ChunkMark&, const ChunkMark&) = default;
};

// Appends `,"line":<n or null>,"recording":<n>,"seq":<n>` to a JSON object's text being written.
void append_mark_keys(std::string& out, const ChunkMark& mark);

}  // namespace vellox::records
