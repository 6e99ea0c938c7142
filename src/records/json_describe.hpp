#pragma once
// How a found JSON value is named in "invalid type" and "invalid value" texts:
// null, boolean `true`, integer `300`, floating point `1.0`, string "a\"b",
// sequence, map.

#include <nlohmann/json.hpp>

#include <string>

namespace vellox::records {

[[nodiscard]] std::string describe_json_value(const nlohmann::json& value);

}  // namespace vellox::records
