#pragma once
// Reading one record field by its kind, from JSON text (errors with position)
// and from a parsed value (errors without): texts, booleans, unsigned 8-, 32-
// and 64-bit and signed 64-bit integers, and optional ones of these (null
// reads as absent). Integer fields take only integer literals within their
// width; the failure texts are "invalid type: {found}, expected {kind}" and
// "invalid value: {found}, expected {kind}". Pure functions; any thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "records/json_text_reader.hpp"

namespace vellox::records {

// The reason an integer of the given width cannot hold `number`, or the value.
template <class Int>
[[nodiscard]] Result<Int> integer_in_range(const JsonNumber& number, std::string_view kind);

// A parsed number as the text reader would have read it.
[[nodiscard]] JsonNumber to_json_number(const nlohmann::json& value);

[[nodiscard]] Result<> read_field(JsonTextReader& reader, std::string& out);
[[nodiscard]] Result<> read_field(JsonTextReader& reader, bool& out);
[[nodiscard]] Result<> read_field(JsonTextReader& reader, uint8_t& out);
[[nodiscard]] Result<> read_field(JsonTextReader& reader, uint32_t& out);
[[nodiscard]] Result<> read_field(JsonTextReader& reader, uint64_t& out);
[[nodiscard]] Result<> read_field(JsonTextReader& reader, int64_t& out);

[[nodiscard]] Result<> read_field(const nlohmann::json& value, std::string& out);
[[nodiscard]] Result<> read_field(const nlohmann::json& value, bool& out);
[[nodiscard]] Result<> read_field(const nlohmann::json& value, uint8_t& out);
[[nodiscard]] Result<> read_field(const nlohmann::json& value, uint32_t& out);
[[nodiscard]] Result<> read_field(const nlohmann::json& value, uint64_t& out);
[[nodiscard]] Result<> read_field(const nlohmann::json& value, int64_t& out);

// Takes `found` into `out` when it is of the field's kind (a text, a boolean,
// an integer literal within the width; for an optional one also null, which
// reads as absent); false leaves `out` as it was. For tolerant readers, which
// keep a field's default where a value does not fit.
[[nodiscard]] bool take_scalar(JsonScalar& found, std::string& out);
[[nodiscard]] bool take_scalar(JsonScalar& found, bool& out);
[[nodiscard]] bool take_scalar(JsonScalar& found, uint8_t& out);
[[nodiscard]] bool take_scalar(JsonScalar& found, uint32_t& out);
[[nodiscard]] bool take_scalar(JsonScalar& found, uint64_t& out);
[[nodiscard]] bool take_scalar(JsonScalar& found, int64_t& out);

template <class T>
requires requires(JsonScalar& found, T& value) { take_scalar(found, value); }
[[nodiscard]] bool take_scalar(JsonScalar& found, std::optional<T>& out) {
  if (found.kind == JsonScalar::Kind::Null) {
    out.reset();
    return true;
  }
  T value{};
  if (!take_scalar(found, value)) return false;
  out = std::move(value);
  return true;
}

template <class T>
[[nodiscard]] Result<> read_field(JsonTextReader& reader, std::optional<T>& out) {
  if (reader.peek() == 'n') {
    auto null = reader.read_scalar();  // "null", or "expected ident" when misspelt
    if (!null) return null.error();
    out.reset();
    return {};
  }
  T value{};
  if (auto ok = read_field(reader, value); !ok) return ok;
  out = std::move(value);
  return {};
}

template <class T>
[[nodiscard]] Result<> read_field(const nlohmann::json& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  T inner{};
  if (auto ok = read_field(value, inner); !ok) return ok;
  out = std::move(inner);
  return {};
}

}  // namespace vellox::records
