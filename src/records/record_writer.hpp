#pragma once
// Writes a record as a JSON object from its RecordShape: every field in
// declaration order, an absent positional one as null, an absent defaulted one
// left out. Pure function; any thread.

#include <cstddef>

#include "records/json_writer.hpp"
#include "records/record_shape.hpp"

namespace vellox::records {

template <class R, std::size_t N>
void write_record(JsonWriter& writer, const RecordShape<R, N>& shape, const R& record) {
  writer.begin_object();
  for (const auto& f : shape.fields) {
    if (f.presence == Presence::Defaulted && !f.has_value(record)) continue;
    writer.key(f.key);
    f.to_json(writer, record);
  }
  writer.end_object();
}

}  // namespace vellox::records
