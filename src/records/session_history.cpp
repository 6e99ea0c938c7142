/*
 * Builds the JSON answer for a session's kept chunks in one pass, appending straight to the
 * returned string. JsonWriter receives the keys in call order, so their sorted order is kept by
 * hand, and a new key must go in at its sorted place.
 */
#include "records/session_history.hpp"

#include "records/base64_text.hpp"
#include "records/json_writer.hpp"

namespace vellox::records {

std::string session_history_to_json(const SessionHistory& history) {
  std::string out;
  JsonWriter json(out);
  json.begin_object().key("chunks").begin_array();
  for (const auto& chunk : history.chunks) {
    // The raw bytes travel as base64 because they need not be valid UTF-8; `data` carries text for
    // sent chunks only.
    json.begin_object()
        .key("base64")
        .string(base64_text(chunk.bytes))
        .key("data")
        .string(chunk.text)
        .key("dir")
        .string(chunk.sent ? "tx" : "rx")
        .key("line")
        .optional_unsigned(chunk.mark.line)
        .key("recording")
        .unsigned_integer(chunk.mark.recording)
        .key("seq")
        .unsigned_integer(chunk.mark.seq)
        .key("ts")
        .unsigned_integer(chunk.ts)
        .end_object();
  }
  json.end_array()
      .key("firstSeq")
      .unsigned_integer(history.first_seq)
      .key("lineStart")
      .string(base64_text(history.line_start))
      .key("nextSeq")
      .unsigned_integer(history.next_seq)
      .key("recordedLines")
      .unsigned_integer(history.recorded_lines)
      .key("recording")
      .unsigned_integer(history.recording)
      .end_object();
  return out;
}

}  // namespace vellox::records
