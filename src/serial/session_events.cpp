/*
 * Builds the JSON payloads of the session events and emits those about a recording's log. Each
 * builder writes one flat object into a string of its own and returns it, sharing no state, and
 * adds its keys in alphabetical order. tell_log_news picks the event that fits the outcome of a
 * log write.
 */
#include "serial/session_events.hpp"

#include "records/json_writer.hpp"

namespace vellox::serial {

// The error text is fixed; the object has the same two keys as the one from
// recording_error_payload.
std::string connection_lost_payload(std::string_view session_key) {
  std::string out;
  records::JsonWriter(out)
      .begin_object()
      .key("error")
      .string("Connection lost")
      .key("port")
      .string(session_key)
      .end_object();
  return out;
}

std::string recording_error_payload(std::string_view session_key, std::string_view error) {
  std::string out;
  records::JsonWriter(out)
      .begin_object()
      .key("error")
      .string(error)
      .key("port")
      .string(session_key)
      .end_object();
  return out;
}

// The relFolderPath key is written whether or not a folder is given; an absent one goes to the
// writer as an empty optional.
std::string recording_changed_payload(std::string_view session_key,
                                      const std::optional<std::string>& rel_folder) {
  std::string out;
  records::JsonWriter(out)
      .begin_object()
      .key("port")
      .string(session_key)
      .key("relFolderPath")
      .optional_string(rel_folder)
      .end_object();
  return out;
}

// The recording, seq and line values come from the chunk's mark, and line alone may be absent.
std::string sent_chunk_payload(std::string_view session_key, std::string_view data,
                               std::string_view hex, uint64_t ts, const records::ChunkMark& mark) {
  std::string out;
  records::JsonWriter(out)
      .begin_object()
      .key("data")
      .string(data)
      .key("hex")
      .string(hex)
      .key("line")
      .optional_unsigned(mark.line)
      .key("port")
      .string(session_key)
      .key("recording")
      .unsigned_integer(mark.recording)
      .key("seq")
      .unsigned_integer(mark.seq)
      .key("ts")
      .unsigned_integer(ts)
      .end_object();
  return out;
}

std::string recording_resumed_payload(std::string_view session_key) {
  std::string out;
  records::JsonWriter(out).begin_object().key("port").string(session_key).end_object();
  return out;
}

// Any reason other than Closed is reported as "lost". The opening id lets a listener tell this
// opening from a later one of the same port, which has the same key.
std::string session_closed_payload(std::string_view session_key, uint64_t opening_id,
                                   SessionEnd reason) {
  std::string out;
  records::JsonWriter(out)
      .begin_object()
      .key("openingId")
      .unsigned_integer(opening_id)
      .key("port")
      .string(session_key)
      .key("reason")
      .string(reason == SessionEnd::Closed ? "closed" : "lost")
      .end_object();
  return out;
}

std::string disconnected_payload(std::string_view session_key) {
  std::string out;
  records::JsonWriter(out).begin_object().key("session_key").string(session_key).end_object();
  return out;
}

// The two values differ when the device comes back under another name: opened as ttyUSB0 and found
// again as ttyUSB1, it gives port ttyUSB1 and session_key ttyUSB0.
std::string reconnected_payload(std::string_view port_name, std::string_view session_key) {
  std::string out;
  records::JsonWriter(out)
      .begin_object()
      .key("port")
      .string(port_name)
      .key("session_key")
      .string(session_key)
      .end_object();
  return out;
}

// Nothing emits no event, so a caller can pass on each outcome without checking it first; the
// error text is read only for Failed.
void tell_log_news(core::EventSink& events, std::string_view session_key, const LogNews& news) {
  switch (news.kind) {
    case LogNews::Kind::Nothing:
      return;
    case LogNews::Kind::Failed:
      events.emit(kRecordingError, recording_error_payload(session_key, news.error));
      return;
    case LogNews::Kind::Resumed:
      events.emit(kRecordingResumed, recording_resumed_payload(session_key));
      return;
  }
}

}  // namespace vellox::serial
