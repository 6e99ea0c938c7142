/*
 * Builds the names of found values for error texts. Parsed values are dispatched by type to the
 * same helpers that serve values met in text, so both routes word a value alike. Strings are
 * quoted and escaped, so control characters cannot break up a message.
 */
#include "records/json_describe.hpp"

#include <fmt/format.h>

#include "records/json_writer.hpp"

namespace vellox::records {
namespace {

std::string quote(std::string_view s) {
  std::string out = "\"";
  // Taken as unsigned char so that bytes from 0x80 up are not negative and mistaken for control
  // characters below 0x20.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string describe_boolean(bool value) {
  return fmt::format("boolean `{}`", value ? "true" : "false");
}

std::string describe_integer(uint64_t value) { return fmt::format("integer `{}`", value); }

std::string describe_integer(int64_t value) { return fmt::format("integer `{}`", value); }

std::string describe_float(double value) {
  std::string out = "floating point `";
  append_json_double(out, value);
  return out + "`";
}

std::string describe_string(std::string_view text) { return "string " + quote(text); }

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return describe_boolean(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return describe_integer(value.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return describe_integer(value.get<uint64_t>());
    case nlohmann::json::value_t::number_float:
      return describe_float(value.get<double>());
    case nlohmann::json::value_t::string:
      return describe_string(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array:
    // Binary data is named like an array, having no JSON name of its own.
    case nlohmann::json::value_t::binary:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    case nlohmann::json::value_t::discarded:
      break;
  }
  return "null";
}

}  // namespace vellox::records
