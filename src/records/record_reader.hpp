#pragma once
// The lenient reading of records, shared by every record that is read: the
// object form (keys in any order, unknown keys read and dropped, a record key
// given twice an error, the first missing required key named after the
// closing brace) and the array form (the fields in declaration order; the
// positional fields must be present, the defaulted ones may be left off the
// end), from JSON text in document order and from a parsed value (members in
// ascending key order), and lists of records, by the record's RecordShape.
// Pure functions; any thread.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "records/json_describe.hpp"
#include "records/json_text_reader.hpp"
#include "records/record_shape.hpp"

namespace vellox::records {

namespace detail {

template <class R, std::size_t N>
Result<> check_required(const RecordShape<R, N>& shape, uint32_t seen, const auto& make_error) {
  for (std::size_t i = 0; i < N; ++i) {
    if (shape.fields[i].presence == Presence::Required && !(seen & (uint32_t{1} << i))) {
      return make_error(fmt::format("missing field `{}`", shape.fields[i].key));
    }
  }
  return {};
}

template <class R, std::size_t N>
std::size_t field_index(const RecordShape<R, N>& shape, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (shape.fields[i].key == key) return i;
  }
  return N;
}

// The object form, with the reader at its opening brace.
template <class R, std::size_t N>
Result<R> read_object_form(JsonTextReader& reader, const RecordShape<R, N>& shape) {
  R record{};
  uint32_t seen = 0;
  std::size_t index = N;  // the field of the member being read; N for a key not in the record
  auto ok = reader.read_object(
      [&](const std::string& key) -> Result<> {
        index = field_index(shape, key);
        if (index < N && (seen & (uint32_t{1} << index))) {
          return reader.error_here(fmt::format("duplicate field `{}`", key));
        }
        return {};
      },
      [&](const std::string&) -> Result<> {
        if (index == N) return reader.skip_value();
        seen |= uint32_t{1} << index;
        return shape.fields[index].from_text(reader, record);
      });
  if (!ok) return ok.error();
  if (auto all = check_required(shape, seen,
                                [&](std::string_view text) { return reader.error_here(text); });
      !all) {
    return all.error();
  }
  return record;
}

// The array form, with the reader at its opening bracket. An element after
// the last field is "trailing characters", not a separator fault.
template <class R, std::size_t N>
Result<R> read_array_form(JsonTextReader& reader, const RecordShape<R, N>& shape) {
  if (auto ok = reader.enter(); !ok) return ok.error();
  R record{};
  std::size_t count = 0;
  auto c = reader.peek();
  if (!c) return reader.error_at_next("EOF while parsing a list");
  while (*c != ']') {
    if (auto ok = shape.fields[count].from_text(reader, record); !ok) return ok.error();
    ++count;
    c = reader.peek();
    if (!c) return reader.error_at_next("EOF while parsing a list");
    if (*c == ']') break;
    if (*c != ',') {
      return reader.error_at_next(count == N ? "trailing characters" : "expected `,` or `]`");
    }
    reader.bump();
    c = reader.peek();
    if (!c) return reader.error_at_next("EOF while parsing a value");
    if (*c == ']') return reader.error_at_next("trailing comma");
    if (count == N) return reader.error_at_next("trailing characters");
  }
  if (count < shape.min_length()) {
    return reader.error_at_next(
        fmt::format("invalid length {}, expected {}", count, shape.length_expectation()));
  }
  reader.bump();
  reader.leave();
  return record;
}

}  // namespace detail

// Reads one record at the reader's position (object or array form).
template <class R, std::size_t N>
Result<R> read_record(JsonTextReader& reader, const RecordShape<R, N>& shape) {
  auto start = reader.read_scalar();
  if (!start) return start.error();
  switch (start->kind) {
    case JsonScalar::Kind::Object:
      return detail::read_object_form(reader, shape);
    case JsonScalar::Kind::Array:
      return detail::read_array_form(reader, shape);
    default:
      return reader.invalid_type(*start, shape.expectation);
  }
}

// Reads one record from a parsed object (members in ascending key order).
template <class R, std::size_t N>
Result<R> read_record_object(const nlohmann::json& object, const RecordShape<R, N>& shape) {
  R record{};
  uint32_t seen = 0;
  for (const auto& [key, value] : object.items()) {
    const std::size_t index = detail::field_index(shape, key);
    if (index == N) continue;
    if (auto ok = shape.fields[index].from_value(value, record); !ok) return ok.error();
    seen |= uint32_t{1} << index;
  }
  if (auto ok = detail::check_required(
          shape, seen, [](std::string_view text) { return Error{std::string(text)}; });
      !ok) {
    return ok.error();
  }
  return record;
}

// Reads one record from a parsed array (the fields in declaration order).
template <class R, std::size_t N>
Result<R> read_record_array(const nlohmann::json& array, const RecordShape<R, N>& shape) {
  R record{};
  const std::size_t size = array.size();
  for (std::size_t i = 0; i < size && i < N; ++i) {
    if (auto ok = shape.fields[i].from_value(array[i], record); !ok) return ok.error();
  }
  if (size < shape.min_length()) {
    return Error{fmt::format("invalid length {}, expected {}", size, shape.length_expectation())};
  }
  if (size > N) {
    return Error{fmt::format("invalid length {}, expected fewer elements in array", size)};
  }
  return record;
}

// Reads one record from a parsed value: an object or an array.
template <class R, std::size_t N>
Result<R> read_record(const nlohmann::json& value, const RecordShape<R, N>& shape) {
  if (value.is_object()) return read_record_object(value, shape);
  if (value.is_array()) return read_record_array(value, shape);
  return Error{
      fmt::format("invalid type: {}, expected {}", describe_json_value(value), shape.expectation)};
}

// Reads a whole text holding one record and nothing but white space around it.
template <class R, std::size_t N>
Result<R> record_from_text(std::string_view text, const RecordShape<R, N>& shape) {
  JsonTextReader reader(text);
  auto record = read_record(reader, shape);
  if (!record) return record;
  if (auto ok = reader.finish(); !ok) return ok.error();
  return record;
}

// Reads a whole text holding one JSON array of records; the first failing
// element fails the whole list.
template <class R, std::size_t N>
Result<std::vector<R>> record_list_from_text(std::string_view text,
                                             const RecordShape<R, N>& shape) {
  JsonTextReader reader(text);
  auto start = reader.read_scalar();
  if (!start) return start.error();
  if (start->kind != JsonScalar::Kind::Array) return reader.invalid_type(*start, "a sequence");
  std::vector<R> list;
  auto ok = reader.read_array([&]() -> Result<> {
    auto record = read_record(reader, shape);
    if (!record) return record.error();
    list.push_back(std::move(*record));
    return {};
  });
  if (!ok) return ok.error();
  if (auto ok = reader.finish(); !ok) return ok.error();
  return list;
}

// Reads a parsed JSON array of records; the first failing element fails the whole list.
template <class R, std::size_t N>
Result<std::vector<R>> record_list_from_value(const nlohmann::json& value,
                                              const RecordShape<R, N>& shape) {
  if (!value.is_array()) {
    return Error{fmt::format("invalid type: {}, expected a sequence", describe_json_value(value))};
  }
  std::vector<R> list;
  list.reserve(value.size());
  for (const auto& element : value) {
    auto record = read_record(element, shape);
    if (!record) return record.error();
    list.push_back(std::move(*record));
  }
  return list;
}

}  // namespace vellox::records
