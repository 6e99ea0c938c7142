/*
 * Reads a single field by one of two strict routes, from the text reader or from a parsed value,
 * and both bring integers to integer_in_range, so the range rules and failure wording agree. The
 * text route adds the position to an error, the value route returns it bare. A third, quiet route,
 * take_scalar, answers only whether the value fitted. On each route the output is assigned after
 * the checks, so a failure leaves the caller's value as it was.
 */
#include "records/field_readers.hpp"

#include <fmt/format.h>

#include <limits>

#include "records/json_describe.hpp"

namespace vellox::records {
namespace {

Error invalid_type(const nlohmann::json& value, std::string_view expected) {
  return Error{fmt::format("invalid type: {}, expected {}", describe_json_value(value), expected)};
}

// The number has been consumed by the time its range is checked, so a range failure is placed at
// the number's last character. A failure of read_scalar already carries its position and is passed
// on unchanged.
template <class Int>
Result<> integer_from_text(JsonTextReader& reader, Int& out, std::string_view kind) {
  auto found = reader.read_scalar();
  if (!found) return found.error();
  if (found->kind != JsonScalar::Kind::Number) return reader.invalid_type(*found, kind);
  auto value = integer_in_range<Int>(found->number, kind);
  if (!value) return reader.error_here(value.error().text);
  out = *value;
  return {};
}

// The is_number test must come first: to_json_number turns anything that is not a number into the
// float 0.0, which would then be reported in place of the value really found.
template <class Int>
Result<> integer_from_value(const nlohmann::json& value, Int& out, std::string_view kind) {
  if (!value.is_number()) return invalid_type(value, kind);
  auto converted = integer_in_range<Int>(to_json_number(value), kind);
  if (!converted) return converted.error();
  out = *converted;
  return {};
}

// The kind is left empty because the error text it would appear in is dropped here.
template <class Int>
bool take_integer(const JsonScalar& found, Int& out) {
  if (found.kind != JsonScalar::Kind::Number) return false;
  auto value = integer_in_range<Int>(found.number, "");
  if (!value) return false;
  out = *value;
  return true;
}

}  // namespace

template <class Int>
Result<Int> integer_in_range(const JsonNumber& number, std::string_view kind) {
  using Limits = std::numeric_limits<Int>;
  switch (number.kind) {
    case JsonNumber::Kind::Float:
      return Error{fmt::format("invalid type: {}, expected {}", describe(number), kind)};
    case JsonNumber::Kind::Unsigned:
      // Compared as uint64_t, so for int64_t a number above its maximum is refused before the cast
      // could turn it negative.
      if (number.unsigned_value <= static_cast<uint64_t>(Limits::max())) {
        return static_cast<Int>(number.unsigned_value);
      }
      break;
    case JsonNumber::Kind::Negative:
      // Needs no lower bound because int64_t is the one signed type instantiated below, and
      // negative_value is already that wide; a narrower signed type would need a check here. For
      // unsigned types a negative number falls through to "invalid value".
      if constexpr (Limits::is_signed) return static_cast<Int>(number.negative_value);
      break;
  }
  return Error{fmt::format("invalid value: {}, expected {}", describe(number), kind)};
}

// The template's body is visible only in this file, so a width used elsewhere must be listed here
// or the program will not link.
template Result<uint8_t> integer_in_range<uint8_t>(const JsonNumber&, std::string_view);
template Result<uint16_t> integer_in_range<uint16_t>(const JsonNumber&, std::string_view);
template Result<uint32_t> integer_in_range<uint32_t>(const JsonNumber&, std::string_view);
template Result<uint64_t> integer_in_range<uint64_t>(const JsonNumber&, std::string_view);
template Result<int64_t> integer_in_range<int64_t>(const JsonNumber&, std::string_view);

// The unsigned test comes first because is_number_integer is also true for unsigned values, and
// those above the int64_t maximum would not survive the signed branch.
JsonNumber to_json_number(const nlohmann::json& value) {
  JsonNumber number;
  if (value.is_number_unsigned()) {
    number.unsigned_value = value.get<uint64_t>();
  } else if (value.is_number_integer()) {
    const auto n = value.get<int64_t>();
    // A signed value such as 5 becomes Unsigned, as the same literal would from text, so Negative
    // stands only for numbers below zero and unsigned fields accept the 5.
    if (n >= 0) {
      number.unsigned_value = static_cast<uint64_t>(n);
    } else {
      number.kind = JsonNumber::Kind::Negative;
      number.negative_value = n;
    }
  } else {
    number.kind = JsonNumber::Kind::Float;
    number.float_value = value.is_number() ? value.get<double>() : 0.0;
  }
  return number;
}

// On success the text is moved out, so `found` no longer holds it; on a mismatch `found` is
// untouched and can still be described in an error, as read_field does.
bool take_scalar(JsonScalar& found, std::string& out) {
  if (found.kind != JsonScalar::Kind::String) return false;
  out = std::move(found.text);
  return true;
}

bool take_scalar(JsonScalar& found, bool& out) {
  if (found.kind != JsonScalar::Kind::Boolean) return false;
  out = found.boolean;
  return true;
}

bool take_scalar(JsonScalar& found, uint8_t& out) { return take_integer(found, out); }
bool take_scalar(JsonScalar& found, uint32_t& out) { return take_integer(found, out); }
bool take_scalar(JsonScalar& found, uint64_t& out) { return take_integer(found, out); }
bool take_scalar(JsonScalar& found, int64_t& out) { return take_integer(found, out); }

Result<> read_field(JsonTextReader& reader, std::string& out) {
  auto found = reader.read_scalar();
  if (!found) return found.error();
  if (!take_scalar(*found, out)) return reader.invalid_type(*found, "a string");
  return {};
}

Result<> read_field(JsonTextReader& reader, bool& out) {
  auto found = reader.read_scalar();
  if (!found) return found.error();
  if (!take_scalar(*found, out)) return reader.invalid_type(*found, "a boolean");
  return {};
}

Result<> read_field(JsonTextReader& reader, uint8_t& out) {
  return integer_from_text(reader, out, "u8");
}

Result<> read_field(JsonTextReader& reader, uint32_t& out) {
  return integer_from_text(reader, out, "u32");
}

Result<> read_field(JsonTextReader& reader, uint64_t& out) {
  return integer_from_text(reader, out, "u64");
}

Result<> read_field(JsonTextReader& reader, int64_t& out) {
  return integer_from_text(reader, out, "i64");
}

Result<> read_field(const nlohmann::json& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  out = value.get<std::string>();
  return {};
}

Result<> read_field(const nlohmann::json& value, bool& out) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  out = value.get<bool>();
  return {};
}

Result<> read_field(const nlohmann::json& value, uint8_t& out) {
  return integer_from_value(value, out, "u8");
}

Result<> read_field(const nlohmann::json& value, uint32_t& out) {
  return integer_from_value(value, out, "u32");
}

Result<> read_field(const nlohmann::json& value, uint64_t& out) {
  return integer_from_value(value, out, "u64");
}

Result<> read_field(const nlohmann::json& value, int64_t& out) {
  return integer_from_value(value, out, "i64");
}

}  // namespace vellox::records
