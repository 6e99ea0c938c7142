/*
 * Converts single arguments of a call from JSON into the types that command bodies take. Each
 * reader passes read_argument a converter, which runs only once the key's value has been found;
 * the converter gives the value or a bare reason, and read_argument wraps that reason into the
 * rejection text, so converters must not wrap it themselves. Nothing is coerced: a number is not
 * read as text, nor text as a number.
 */
#include <fmt/format.h>
#include <limits>

#include "app/call_argument_reader.hpp"
#include "app/command_table.hpp"
#include "records/json_describe.hpp"

namespace vellox::app {
namespace {

// An integer outside the range gives "invalid value", anything that is not an integer "invalid
// type": for u8, 300 and -1 fall in the first group, 3.5 and the string "7" in the second.
template <class Int>
Result<Int> read_unsigned(const nlohmann::json& v, std::string_view word) {
  // Parsed text stores non-negative integers as unsigned, values built in code as signed.
  const bool non_negative =
      v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0);
  if (non_negative) {
    auto n = v.get<uint64_t>();
    // Compared at 64 bits before narrowing: for u8, 256 would otherwise be cast to 0 and accepted.
    if (n > std::numeric_limits<Int>::max()) {
      return Error{
          fmt::format("invalid value: {}, expected {}", records::describe_json_value(v), word)};
    }
    return static_cast<Int>(n);
  }
  if (v.is_number_integer()) {  // negative
    return Error{
        fmt::format("invalid value: {}, expected {}", records::describe_json_value(v), word)};
  }
  return Error{fmt::format("invalid type: {}, expected {}", records::describe_json_value(v), word)};
}

Result<std::string> read_text(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return Error{fmt::format("invalid type: {}, expected a string", records::describe_json_value(v))};
}

Error sequence_expected(const nlohmann::json& v) {
  return Error{
      fmt::format("invalid type: {}, expected a sequence", records::describe_json_value(v))};
}

}  // namespace

Result<std::string> Call::text(std::string_view key) const {
  return read_argument<std::string>(command_, payload_, key, read_text);
}

Result<std::optional<std::string>> Call::optional_text(std::string_view key) const {
  // Only a JSON object can leave the key out. A bytes payload, or JSON such as an array, falls
  // through to read_argument and is rejected there, so a malformed call is not mistaken for an
  // omitted text.
  if (payload_ && payload_->is_object()) {
    auto it = payload_->find(key);
    if (it == payload_->end() || it->is_null()) return std::optional<std::string>();
  }
  return read_argument<std::optional<std::string>>(
      command_, payload_, key, [](const nlohmann::json& v) -> Result<std::optional<std::string>> {
        auto value = read_text(v);
        if (!value) return value.error();
        return std::optional<std::string>(std::move(*value));
      });
}

Result<uint8_t> Call::u8(std::string_view key) const {
  return read_argument<uint8_t>(command_, payload_, key, [](const nlohmann::json& v) {
    return read_unsigned<uint8_t>(v, "u8");
  });
}

Result<uint16_t> Call::u16(std::string_view key) const {
  return read_argument<uint16_t>(command_, payload_, key, [](const nlohmann::json& v) {
    return read_unsigned<uint16_t>(v, "u16");
  });
}

Result<uint32_t> Call::u32(std::string_view key) const {
  return read_argument<uint32_t>(command_, payload_, key, [](const nlohmann::json& v) {
    return read_unsigned<uint32_t>(v, "u32");
  });
}

Result<std::vector<uint8_t>> Call::bytes(std::string_view key) const {
  return read_argument<std::vector<uint8_t>>(
      command_, payload_, key, [](const nlohmann::json& v) -> Result<std::vector<uint8_t>> {
        if (!v.is_array()) return sequence_expected(v);
        std::vector<uint8_t> out;
        out.reserve(v.size());
        for (const auto& element : v) {
          auto b = read_unsigned<uint8_t>(element, "u8");
          // The first bad element rejects the whole list: [1, 256, 2] gives the reason for 256 and
          // no partial vector. An empty array is valid and gives an empty vector.
          if (!b) return b.error();
          out.push_back(*b);
        }
        return out;
      });
}

Result<std::vector<std::string>> Call::texts(std::string_view key) const {
  return read_argument<std::vector<std::string>>(
      command_, payload_, key, [](const nlohmann::json& v) -> Result<std::vector<std::string>> {
        if (!v.is_array()) return sequence_expected(v);
        std::vector<std::string> out;
        out.reserve(v.size());
        for (const auto& element : v) {
          auto t = read_text(element);
          if (!t) return t.error();
          out.push_back(std::move(*t));
        }
        return out;
      });
}

}  // namespace vellox::app
