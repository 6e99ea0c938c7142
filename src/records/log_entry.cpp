#include "records/log_entry.hpp"

#include "records/json_forms.hpp"
#include "records/json_text_reader.hpp"

namespace vellox::records {
namespace {

enum class LogKey { Ts, Data, Dir, Hex, Other };

LogKey log_key(std::string_view key) {
  if (key == "ts") return LogKey::Ts;
  if (key == "data") return LogKey::Data;
  if (key == "dir") return LogKey::Dir;
  if (key == "hex") return LogKey::Hex;
  return LogKey::Other;
}

// Reads the value of one of the four keys into `entry`, its default when ill-typed.
Result<> read_log_value(JsonTextReader& reader, LogKey key, LogEntry& entry) {
  const auto c = reader.peek();
  JsonScalar value;  // Null: a container or a value of no use, which gives the default
  if (c == '[' || c == '{') {
    if (auto ok = reader.skip_value(); !ok) return ok;
  } else {
    auto scalar = reader.read_scalar();
    if (!scalar) return scalar.error();
    value = std::move(*scalar);
  }
  const bool is_text = value.kind == JsonScalar::Kind::String;
  switch (key) {
    case LogKey::Ts:
      entry.ts =
          value.kind == JsonScalar::Kind::Number && value.number.kind == JsonNumber::Kind::Unsigned
              ? value.number.unsigned_value
              : 0;
      break;
    case LogKey::Data:
      entry.data = is_text ? std::move(value.text) : std::string();
      break;
    case LogKey::Dir:
      entry.dir = is_text ? std::move(value.text) : std::string("rx");
      break;
    case LogKey::Hex:
      entry.hex = is_text ? std::optional<std::string>(std::move(value.text)) : std::nullopt;
      break;
    case LogKey::Other:
      break;
  }
  return {};
}

}  // namespace

std::optional<LogEntry> log_entry_from_line(std::string_view line) {
  JsonTextReader reader(line);
  LogEntry entry;
  Result<> ok;
  if (reader.peek() == '{') {
    ok = reader.read_object([](const std::string&) { return Result<>(); },
                            [&](const std::string& key) -> Result<> {
                              const LogKey which = log_key(key);
                              if (which == LogKey::Other) return reader.skip_value();
                              return read_log_value(reader, which, entry);
                            });
  } else {
    ok = reader.skip_value();  // any other JSON value: an entry of defaults
  }
  if (!ok || !reader.finish()) return std::nullopt;
  return entry;
}

void write_json(JsonWriter& writer, const LogEntry& entry) {
  writer.begin_object();
  writer.key("ts").unsigned_integer(entry.ts);
  writer.key("data").string(entry.data);
  writer.key("dir").string(entry.dir);
  writer.key("hex").optional_string(entry.hex);
  writer.end_object();
}

std::string log_entry_to_json(const LogEntry& entry) { return json_text(entry); }

std::string log_entries_to_json(const std::vector<LogEntry>& entries) {
  std::size_t size = 2;
  for (const auto& entry : entries) {
    size += entry.data.size() + entry.dir.size() + (entry.hex ? entry.hex->size() : 4) + 64;
  }
  // Most texts need no escapes: one allocation instead of a doubling series.
  return json_list_text(entries, JsonStyle::Compact, size);
}

}  // namespace vellox::records
