#pragma once
// Writing generic JSON values (log lines, event payloads, record files
// rewritten after a change): objects with their members sorted by the bytes of
// their keys, as nlohmann::json keeps them, in the compact or indented form of
// json_writer.hpp. Iterative, so any nesting depth is written without
// exhausting the stack. Pure functions; any thread.

#include <nlohmann/json.hpp>

#include <string>

#include "records/json_writer.hpp"

namespace vellox::records {

void write_generic(JsonWriter& writer, const nlohmann::json& value);

[[nodiscard]] std::string generic_to_json(const nlohmann::json& value,
                                          JsonStyle style = JsonStyle::Compact);

}  // namespace vellox::records
