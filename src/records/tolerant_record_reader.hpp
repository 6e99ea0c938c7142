#pragma once
// The tolerant reading of a record, for lines that a person or another program
// may have written: any one JSON value reads. An object is read field by field
// by the record's RecordShape, each field from the last member of its key
// (repeats allowed); a member that is not of its field's kind (an array or an
// object among them) leaves the field at its default, and keys the record does
// not name are passed over. Any value other than an object gives a record of
// defaults. Only a text that is not one JSON value (white space around it
// allowed) reads as nothing. A field of a kind that `take_scalar` does not
// read (field_readers.hpp) always keeps its default. Pure function; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/json_text_reader.hpp"
#include "records/record_reader.hpp"
#include "records/record_shape.hpp"

namespace vellox::records {

template <class R, std::size_t N>
std::optional<R> tolerant_record_from_text(std::string_view text, const RecordShape<R, N>& shape) {
  JsonTextReader reader(text);
  std::array<JsonScalar, N>
      last{};  // each field's last member; an array or object only as its kind
  uint32_t given = 0;
  Result<> ok;
  if (reader.peek() == '{') {
    ok = reader.read_object(
        [](const std::string&) { return Result<>(); },
        [&](const std::string& key) -> Result<> {
          const std::size_t index = detail::field_index(shape, key);
          if (index == N) return reader.skip_value();
          auto value = reader.read_scalar();
          if (!value) return value.error();
          if (value->kind == JsonScalar::Kind::Array || value->kind == JsonScalar::Kind::Object) {
            if (auto skipped = reader.skip_value(); !skipped) return skipped;
          }
          last[index] = std::move(*value);
          given |= uint32_t{1} << index;
          return {};
        });
  } else {
    ok = reader.skip_value();
  }
  if (!ok || !reader.finish()) return std::nullopt;
  R record{};
  for (std::size_t i = 0; i < N; ++i) {
    // A value not of the field's kind leaves its default.
    const auto take = shape.fields[i].from_scalar;
    if ((given & (uint32_t{1} << i)) && take) take(last[i], record);
  }
  return record;
}

}  // namespace vellox::records
