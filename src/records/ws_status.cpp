/*
 * Writes the server status through a table of fields that fixes the keys and their order.
 */
#include "records/ws_status.hpp"

#include "records/json_forms.hpp"
#include "records/record_writer.hpp"

namespace vellox::records {
namespace {

using W = WsStatus;
// Defaulted leaves an absent `bind_error` out altogether, whereas the two Required numbers are
// written even when 0.
constexpr RecordShape<W, 3> kShape{
    "struct WsStatus",
    {{
        field<W, &W::bind_error>("bind_error", Presence::Defaulted),
        field<W, &W::client_count>("client_count", Presence::Required),
        field<W, &W::port>("port", Presence::Required),
    }},
};

}  // namespace

void write_json(JsonWriter& writer, const WsStatus& status) {
  write_record(writer, kShape, status);
}

std::string ws_status_to_json(const WsStatus& status) { return json_text(status); }

}  // namespace vellox::records
