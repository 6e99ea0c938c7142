#pragma once
// Writing one record field by its kind: texts, booleans, unsigned and signed
// integers, and optional ones of these (null when absent). Pure functions;
// any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "records/json_writer.hpp"

namespace vellox::records {

inline void write_field(JsonWriter& writer, const std::string& value) { writer.string(value); }
inline void write_field(JsonWriter& writer, bool value) { writer.boolean(value); }
inline void write_field(JsonWriter& writer, uint8_t value) { writer.unsigned_integer(value); }
inline void write_field(JsonWriter& writer, uint32_t value) { writer.unsigned_integer(value); }
inline void write_field(JsonWriter& writer, uint64_t value) { writer.unsigned_integer(value); }
inline void write_field(JsonWriter& writer, int64_t value) { writer.signed_integer(value); }

template <class T>
void write_field(JsonWriter& writer, const std::optional<T>& value) {
  if (value) {
    write_field(writer, *value);
  } else {
    writer.null();
  }
}

// Whether a field holds a value: always, but for an absent optional.
template <class T>
bool field_has_value(const T&) {
  return true;
}

template <class T>
bool field_has_value(const std::optional<T>& value) {
  return value.has_value();
}

}  // namespace vellox::records
