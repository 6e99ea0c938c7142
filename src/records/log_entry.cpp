/*
 * Converts log entries between JSON and LogEntry through one field table, kShape, which both the
 * tolerant line reader and the writers use. Key names and their order are therefore changed here,
 * in one place.
 */
#include "records/log_entry.hpp"

#include "records/json_forms.hpp"
#include "records/record_writer.hpp"
#include "records/tolerant_record_reader.hpp"

namespace vellox::records {
namespace {

using L = LogEntry;
constexpr RecordShape<L, 4> kShape{
    "struct LogEntry",
    {{
        field<L, &L::ts>("ts", Presence::Required),
        field<L, &L::data>("data", Presence::Required),
        field<L, &L::dir>("dir", Presence::Required),
        field<L, &L::hex>("hex", Presence::Positional),
    }},
};

}  // namespace

std::optional<LogEntry> log_entry_from_line(std::string_view line) {
  return tolerant_record_from_text(line, kShape);
}

void write_json(JsonWriter& writer, const LogEntry& entry) { write_record(writer, kShape, entry); }

std::string log_entry_to_json(const LogEntry& entry) { return json_text(entry); }

std::string log_entries_to_json(const std::vector<LogEntry>& entries) {
  std::size_t size = 2;
  for (const auto& entry : entries) {
    // An absent hex takes the 4 characters of null. The 64 covers keys, punctuation, the
    // separating comma and a ts of up to 20 digits, 56 characters at most.
    size += entry.data.size() + entry.dir.size() + (entry.hex ? entry.hex->size() : 4) + 64;
  }
  // Most texts need no escapes: one allocation instead of a doubling series.
  return json_list_text(entries, JsonStyle::Compact, size);
}

}  // namespace vellox::records
