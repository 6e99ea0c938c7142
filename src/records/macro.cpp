/*
 * Reads and writes macros, singly or as lists, by handing one field table, kShape, to the shared
 * record readers and writers. Text input goes through a JsonTextReader or a whole-text helper,
 * while already parsed input goes through the readers of nlohmann::json values. A change to the
 * table therefore reaches stored files and command arguments alike.
 */
#include "records/macro.hpp"

#include "records/json_forms.hpp"
#include "records/record_reader.hpp"
#include "records/record_writer.hpp"

namespace vellox::records {
namespace {

using M = Macro;
// The order here is the order of the written keys. Presence settles what an absent optional
// becomes: a Positional color is written as null, while a Defaulted runMode is left out.
constexpr RecordShape<M, 11> kShape{
    "struct Macro",
    {{
        field<M, &M::id>("id", Presence::Required),
        field<M, &M::label>("label", Presence::Required),
        field<M, &M::payload>("payload", Presence::Required),
        field<M, &M::mode>("mode", Presence::Required),
        field<M, &M::color>("color", Presence::Positional),
        field<M, &M::group>("group", Presence::Positional),
        field<M, &M::run_mode>("runMode", Presence::Defaulted),
        field<M, &M::trigger_pattern>("triggerPattern", Presence::Defaulted),
        field<M, &M::trigger_is_regex>("triggerIsRegex", Presence::Defaulted),
        field<M, &M::interval_ms>("intervalMs", Presence::Defaulted),
        field<M, &M::repeat_count>("repeatCount", Presence::Defaulted),
    }},
};

}  // namespace

void write_json(JsonWriter& writer, const Macro& macro) { write_record(writer, kShape, macro); }

std::string macro_to_json(const Macro& macro) { return json_text(macro); }

std::string macro_to_json_pretty(const Macro& macro, int depth) {
  return json_text(macro, JsonStyle::Indented, depth);
}

std::string macro_list_to_json(const std::vector<Macro>& macros) { return json_list_text(macros); }

std::string macro_list_to_json_pretty(const std::vector<Macro>& macros) {
  return json_list_text(macros, JsonStyle::Indented);
}

// Reads from the reader's current position and makes no finish() call, so a caller holding a whole
// text must check for trailing characters itself.
Result<Macro> macro_from_json(JsonTextReader& reader) { return read_record(reader, kShape); }

Result<Macro> macro_from_json(std::string_view text) { return record_from_text(text, kShape); }

Result<std::vector<Macro>> macro_list_from_json(std::string_view text) {
  return record_list_from_text(text, kShape);
}

Result<Macro> macro_from_value(const nlohmann::json& value) { return read_record(value, kShape); }

Result<Macro> macro_from_json_object(const nlohmann::json& object) {
  return read_record_object(object, kShape);
}

Result<Macro> macro_from_json_array(const nlohmann::json& array) {
  return read_record_array(array, kShape);
}

}  // namespace vellox::records
