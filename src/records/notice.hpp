#pragma once
// The notice records: `WireNotice` as the notice endpoint sends it (read
// leniently), `Notice` as the user interface receives it (written compact),
// and their `NoticeSeverity`. Plain values. Readers and writers are pure
// functions; any thread.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "records/json_text_reader.hpp"
#include "records/json_writer.hpp"

namespace vellox::records {

enum class NoticeSeverity { Critical, Warning, Info };

struct WireNotice {
  std::string id;
  NoticeSeverity severity = NoticeSeverity::Critical;
  std::string title;
  std::string body;
  std::optional<std::string> url{};
  std::optional<std::string> link_label{};
  std::optional<std::string> confirm_label{};
  std::optional<std::string> min_version{};
  std::optional<std::string> max_version{};

  friend bool operator==(const WireNotice&, const WireNotice&) = default;
};

struct Notice {
  std::string id;
  NoticeSeverity severity = NoticeSeverity::Critical;
  std::string title;
  std::string body;
  std::optional<std::string> url{};            // written as null when absent
  std::optional<std::string> link_label{};     // written as null when absent
  std::optional<std::string> confirm_label{};  // written as null when absent

  friend bool operator==(const Notice&, const Notice&) = default;
};

// "critical", "warning" or "info".
[[nodiscard]] std::string_view notice_severity_name(NoticeSeverity severity);
void notice_severity_to_json(JsonWriter& writer, NoticeSeverity severity);

// Reads a severity at the reader's position: the name as a string, or an
// object with the name as its only key and null as its value; any other text
// fails with "unknown variant `{}`, expected one of `critical`, `warning`, `info`".
[[nodiscard]] Result<NoticeSeverity> notice_severity_from_json(JsonTextReader& reader);
[[nodiscard]] Result<NoticeSeverity> notice_severity_from_value(const nlohmann::json& value);

// Field readers and writer for records holding a severity.
[[nodiscard]] Result<> read_field(JsonTextReader& reader, NoticeSeverity& out);
[[nodiscard]] Result<> read_field(const nlohmann::json& value, NoticeSeverity& out);
inline void write_field(JsonWriter& writer, NoticeSeverity severity) {
  notice_severity_to_json(writer, severity);
}

// Reads the body of the notice endpoint's answer: nothing for the JSON
// literal null, the notice otherwise; failures carry the position suffix.
[[nodiscard]] Result<std::optional<WireNotice>> wire_notice_from_json(std::string_view text);
[[nodiscard]] Result<WireNotice> wire_notice_from_value(const nlohmann::json& value);

// Writes all seven keys in declaration order, null for absent optional ones.
void write_json(JsonWriter& writer, const Notice& notice);
// The compact form: the `get_notice` answer.
[[nodiscard]] std::string notice_to_json(const Notice& notice);

}  // namespace vellox::records
