#pragma once
// The text forms of a record that `write_json(JsonWriter&, const R&)` writes:
// one record or a list of them, compact or indented. Every record file builds
// its named forms (comment_to_json, macro_list_to_json_pretty, …) from these.
// Pure functions; any thread.

#include <cstddef>
#include <string>
#include <vector>

#include "records/json_writer.hpp"

namespace vellox::records {

// `record` as JSON text; `depth` as JsonWriter takes it. `reserve` sizes the
// text up front where most of it is known, saving a series of reallocations.
template <class R>
[[nodiscard]] std::string json_text(const R& record, JsonStyle style = JsonStyle::Compact,
                                    int depth = 0, std::size_t reserve = 0) {
  std::string out;
  out.reserve(reserve);
  JsonWriter writer(out, style, depth);
  write_json(writer, record);
  return out;
}

// `records` as a JSON array, in order.
template <class R>
[[nodiscard]] std::string json_list_text(const std::vector<R>& records,
                                         JsonStyle style = JsonStyle::Compact,
                                         std::size_t reserve = 0) {
  std::string out;
  out.reserve(reserve);
  JsonWriter writer(out, style);
  writer.begin_array();
  for (const auto& record : records) write_json(writer, record);
  writer.end_array();
  return out;
}

}  // namespace vellox::records
