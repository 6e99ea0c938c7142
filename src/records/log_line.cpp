/*
 * Writes one log line as a compact JSON object, in a fixed key order set by the sequence of key()
 * calls.
 */
#include "records/log_line.hpp"

#include "records/json_writer.hpp"

namespace vellox::records {

void append_log_line(std::string& out, const LogLine& line) {
  JsonWriter writer(out);
  writer.begin_object();
  writer.key("data").string(line.data);
  writer.key("dir").string(line.dir == LogDirection::Sent ? "tx" : "rx");
  writer.key("hex").string(line.hex);
  writer.key("ts").unsigned_integer(line.ts);
  writer.end_object();
}

std::string log_line_to_json(const LogLine& line) {
  std::string out;
  // Without escapes this suffices: keys, punctuation, dir and a 20-digit ts take 57 characters at
  // most.
  out.reserve(line.data.size() + line.hex.size() + 64);
  append_log_line(out, line);
  return out;
}

}  // namespace vellox::records
