/*
 * Writes open sessions as JSON from one table, `kShape`, which binds each key to its member.
 * `write_record` walks that table from top to bottom, so its order is the key order of the output.
 * The single and list functions hand their sessions to the shared text helpers.
 */
#include "records/open_session.hpp"

#include "records/json_forms.hpp"
#include "records/record_writer.hpp"

namespace vellox::records {
namespace {

// The keys in the order of their names, as the answer has always had them.
using S = OpenSession;
// The two folder paths are `Positional`, so an absent one is still written as null; `Defaulted`
// would drop its key instead.
constexpr RecordShape<S, 11> kShape{
    "struct OpenSession",
    {{
        field<S, &S::baud_rate>("baudRate", Presence::Required),
        field<S, &S::data_bits>("dataBits", Presence::Required),
        field<S, &S::flow_control>("flowControl", Presence::Required),
        field<S, &S::last_rel_folder_path>("lastRelFolderPath", Presence::Positional),
        field<S, &S::opened_at>("openedAt", Presence::Required),
        field<S, &S::opening_id>("openingId", Presence::Required),
        field<S, &S::parity>("parity", Presence::Required),
        field<S, &S::port_name>("portName", Presence::Required),
        field<S, &S::rel_folder_path>("relFolderPath", Presence::Positional),
        field<S, &S::status>("status", Presence::Required),
        field<S, &S::stop_bits>("stopBits", Presence::Required),
    }},
};

}  // namespace

void write_json(JsonWriter& writer, const OpenSession& session) {
  write_record(writer, kShape, session);
}

std::string open_session_to_json(const OpenSession& session) { return json_text(session); }

std::string open_session_list_to_json(const std::vector<OpenSession>& sessions) {
  return json_list_text(sessions);
}

}  // namespace vellox::records
