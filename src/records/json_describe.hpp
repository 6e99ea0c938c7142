#pragma once
// How a found JSON value is named in "invalid type" and "invalid value" texts:
// null, boolean `true`, integer `300`, floating point `1.0`, string "a\"b",
// sequence, map. Pure functions; any thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace vellox::records {

[[nodiscard]] std::string describe_json_value(const nlohmann::json& value);

// The same names for values met while reading JSON text.
[[nodiscard]] std::string describe_boolean(bool value);
[[nodiscard]] std::string describe_integer(uint64_t value);
[[nodiscard]] std::string describe_integer(int64_t value);
[[nodiscard]] std::string describe_float(double value);
[[nodiscard]] std::string describe_string(std::string_view text);

}  // namespace vellox::records
