/*
 * Ties the metadata struct to its JSON form through one table of fields, which both the writers
 * and the readers walk. A key, its member and its presence rule are therefore stated once, and the
 * two directions cannot drift apart.
 */
#include "records/session_metadata.hpp"

#include "records/json_forms.hpp"
#include "records/record_reader.hpp"
#include "records/record_writer.hpp"

namespace vellox::records {
namespace {

using M = SessionMetadata;
// The order here is the order of the keys written, and the 12 must change with the list. The two
// optional members are Positional, so an absent one still holds its place as null.
constexpr RecordShape<M, 12> kShape{
    "struct SessionMetadata",
    {{
        field<M, &M::id>("id", Presence::Required),
        field<M, &M::name>("name", Presence::Required),
        field<M, &M::port_name>("portName", Presence::Required),
        field<M, &M::device_id>("deviceId", Presence::Positional),
        field<M, &M::baud_rate>("baudRate", Presence::Required),
        field<M, &M::data_bits>("dataBits", Presence::Required),
        field<M, &M::parity>("parity", Presence::Required),
        field<M, &M::stop_bits>("stopBits", Presence::Required),
        field<M, &M::started_at>("startedAt", Presence::Required),
        field<M, &M::ended_at>("endedAt", Presence::Positional),
        field<M, &M::line_count>("lineCount", Presence::Required),
        field<M, &M::byte_count>("byteCount", Presence::Required),
    }},
};

}  // namespace

void write_json(JsonWriter& writer, const SessionMetadata& metadata) {
  write_record(writer, kShape, metadata);
}

std::string session_metadata_to_json_pretty(const SessionMetadata& metadata) {
  return json_text(metadata, JsonStyle::Indented);
}

std::string session_metadata_to_json(const SessionMetadata& metadata) {
  return json_text(metadata);
}

Result<SessionMetadata> session_metadata_from_json(std::string_view text) {
  return record_from_text(text, kShape);
}

// For a caller that has already parsed the JSON: there is no source text left to give a position
// in.
Result<SessionMetadata> session_metadata_from_value(const nlohmann::json& value) {
  return read_record(value, kShape);
}

}  // namespace vellox::records
