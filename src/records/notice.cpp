/*
 * Reads notices in their wire form, writes them in their own form and converts the severity
 * between its enum and its name. The two forms have separate field tables, since the wire form
 * also carries version bounds and may omit its optional keys. A severity is accepted as a plain
 * string or as an object with one name and a null value, both from text and from a parsed value.
 * Both routes end in severity_named(), whose errors carry no position; the text readers add one.
 */
#include "records/notice.hpp"

#include "records/json_forms.hpp"

#include <fmt/format.h>

#include <array>

#include "records/json_describe.hpp"
#include "records/record_reader.hpp"
#include "records/record_writer.hpp"

namespace vellox::records {
namespace {

// The index of a name is the numeric value of its enumerator, and casts go both ways, so this
// order must follow the enum's.
constexpr std::array<std::string_view, 3> kNames = {"critical", "warning", "info"};
constexpr std::string_view kExpectedVariant = "one of `critical`, `warning`, `info`";

Result<NoticeSeverity> severity_named(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<NoticeSeverity>(i);
  }
  return Error{fmt::format("unknown variant `{}`, expected {}", name, kExpectedVariant)};
}

using W = WireNotice;
constexpr RecordShape<W, 9> kWireShape{
    "struct WireNotice",
    {{
        field<W, &W::id>("id", Presence::Required),
        field<W, &W::severity>("severity", Presence::Required),
        field<W, &W::title>("title", Presence::Required),
        field<W, &W::body>("body", Presence::Required),
        field<W, &W::url>("url", Presence::Defaulted),
        field<W, &W::link_label>("link_label", Presence::Defaulted),
        field<W, &W::confirm_label>("confirm_label", Presence::Defaulted),
        field<W, &W::min_version>("min_version", Presence::Defaulted),
        field<W, &W::max_version>("max_version", Presence::Defaulted),
    }},
};

using N = Notice;
// The last three are Positional here but Defaulted in the wire table: a url missing on input is
// written out as null.
constexpr RecordShape<N, 7> kShape{
    "struct Notice",
    {{
        field<N, &N::id>("id", Presence::Required),
        field<N, &N::severity>("severity", Presence::Required),
        field<N, &N::title>("title", Presence::Required),
        field<N, &N::body>("body", Presence::Required),
        field<N, &N::url>("url", Presence::Positional),
        field<N, &N::link_label>("link_label", Presence::Positional),
        field<N, &N::confirm_label>("confirm_label", Presence::Positional),
    }},
};

// The object form {"name": null}, with the reader at its opening brace.
Result<NoticeSeverity> severity_from_object(JsonTextReader& reader) {
  if (auto ok = reader.enter(); !ok) return ok.error();
  auto key = reader.read_scalar();
  if (!key) {
    // When the failure has used up the text, the message names the unfinished object instead of
    // the value that read_scalar() was after.
    if (!reader.peek()) return reader.error_at_next("EOF while parsing an object");
    return key.error();
  }
  if (key->kind != JsonScalar::Kind::String) {
    return reader.invalid_type(*key, "variant identifier");
  }
  auto severity = severity_named(key->text);
  // The position is that of the key's closing quote, the last byte consumed.
  if (!severity) return reader.error_here(severity.error().text);
  auto c = reader.peek();
  if (!c) return reader.error_at_next("EOF while parsing an object");
  if (*c != ':') return reader.error_at_next("expected `:`");
  reader.bump();
  auto unit = reader.read_scalar();
  if (!unit) return unit.error();
  if (unit->kind != JsonScalar::Kind::Null) return reader.invalid_type(*unit, "unit");
  c = reader.peek();
  if (!c) return reader.error_at_next("EOF while parsing an object");
  // Exactly one member is allowed, so a comma ends the reading here too.
  if (*c != '}') return reader.error_at_next("expected value");
  reader.bump();
  // Balances enter(); without it each severity in object form would use up one nesting level for
  // good.
  reader.leave();
  return severity;
}

}  // namespace

// The value must be one of the three enumerators, as it indexes the table unchecked.
std::string_view notice_severity_name(NoticeSeverity severity) {
  return kNames[static_cast<std::size_t>(severity)];
}

void notice_severity_to_json(JsonWriter& writer, NoticeSeverity severity) {
  writer.string(notice_severity_name(severity));
}

Result<NoticeSeverity> notice_severity_from_json(JsonTextReader& reader) {
  const auto c = reader.peek();
  if (!c) return reader.error_at_next("EOF while parsing a value");
  if (*c == '{') return severity_from_object(reader);
  if (*c != '"') return reader.error_at_next("expected value");
  auto name = reader.read_string();
  if (!name) return name.error();
  auto severity = severity_named(*name);
  if (!severity) return reader.error_here(severity.error().text);
  return severity;
}

Result<NoticeSeverity> notice_severity_from_value(const nlohmann::json& value) {
  if (value.is_string()) return severity_named(value.get_ref<const std::string&>());
  // The empty check comes first because begin() of an empty object has no member to look at.
  if (!value.is_object() || value.empty()) return Error{"expected value"};
  // The parsed object iterates in key order, not text order, so with several keys the
  // alphabetically first one is judged and may give the error.
  const auto first = value.begin();
  auto severity = severity_named(first.key());
  if (!severity) return severity;
  if (!first->is_null()) {
    return Error{fmt::format("invalid type: {}, expected unit", describe_json_value(*first))};
  }
  if (value.size() > 1) return Error{"expected value"};
  return severity;
}

// On failure out keeps its earlier value.
Result<> read_field(JsonTextReader& reader, NoticeSeverity& out) {
  auto severity = notice_severity_from_json(reader);
  if (!severity) return severity.error();
  out = *severity;
  return {};
}

Result<> read_field(const nlohmann::json& value, NoticeSeverity& out) {
  auto severity = notice_severity_from_value(value);
  if (!severity) return severity.error();
  out = *severity;
  return {};
}

Result<std::optional<WireNotice>> wire_notice_from_json(std::string_view text) {
  JsonTextReader reader(text);
  // An empty text compares unequal to 'n' and goes on to read_record(). A text such as nope does
  // enter this branch and fails in read_scalar().
  if (reader.peek() == 'n') {
    auto null = reader.read_scalar();
    if (!null) return null.error();
    if (auto ok = reader.finish(); !ok) return ok.error();
    // A null text is a success holding no notice, which callers must tell apart from an error.
    return std::optional<WireNotice>();
  }
  auto notice = read_record(reader, kWireShape);
  if (!notice) return notice.error();
  // The record may end before the text does; this rejects anything but white space after it.
  if (auto ok = reader.finish(); !ok) return ok.error();
  return std::optional<WireNotice>(std::move(*notice));
}

Result<WireNotice> wire_notice_from_value(const nlohmann::json& value) {
  return read_record(value, kWireShape);
}

void write_json(JsonWriter& writer, const Notice& notice) { write_record(writer, kShape, notice); }

std::string notice_to_json(const Notice& notice) { return json_text(notice); }

}  // namespace vellox::records
