#pragma once
// A stored command that the user sends to a port by hand, on a timer or on a
// pattern in received data. The user's macros are stored indented as the
// vault's `macros.json` (a JSON array) and travel compact in command answers
// and arguments. A plain value. Readers and writers are pure functions; any
// thread. The readers of parsed values serve command arguments.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "records/json_text_reader.hpp"
#include "records/json_writer.hpp"

namespace vellox::records {

struct Macro {
  std::string id;
  std::string label;
  std::string payload;
  std::string mode;
  std::optional<uint8_t> color{};      // positional: written as null when absent
  std::optional<std::string> group{};  // positional: written as null when absent
  // Defaulted: left out when absent.
  std::optional<std::string> run_mode{};         // "runMode"
  std::optional<std::string> trigger_pattern{};  // "triggerPattern"
  std::optional<bool> trigger_is_regex{};        // "triggerIsRegex"
  std::optional<uint64_t> interval_ms{};         // "intervalMs"
  std::optional<uint32_t> repeat_count{};        // "repeatCount"

  friend bool operator==(const Macro&, const Macro&) = default;
};

// Writes the keys in declaration order: the first six always (`color` and
// `group` null when absent), each of the last five only when present.
void write_json(JsonWriter& writer, const Macro& macro);

[[nodiscard]] std::string macro_to_json(const Macro& macro);
// The indented form at `depth` (1 for an element of the stored list).
[[nodiscard]] std::string macro_to_json_pretty(const Macro& macro, int depth = 0);
// The `list_macros` answer.
[[nodiscard]] std::string macro_list_to_json(const std::vector<Macro>& macros);
// The content of `macros.json` (no final line end).
[[nodiscard]] std::string macro_list_to_json_pretty(const std::vector<Macro>& macros);

// Reads one macro at the reader's position.
[[nodiscard]] Result<Macro> macro_from_json(JsonTextReader& reader);
// Reads a whole text holding one macro.
[[nodiscard]] Result<Macro> macro_from_json(std::string_view text);
// Reads the whole text of a `macros.json`; the first failing macro fails the list.
[[nodiscard]] Result<std::vector<Macro>> macro_list_from_json(std::string_view text);

// Readers of parsed values (the `entry` argument of `save_macro`); failures
// carry no position.
[[nodiscard]] Result<Macro> macro_from_value(const nlohmann::json& value);
[[nodiscard]] Result<Macro> macro_from_json_object(const nlohmann::json& object);
[[nodiscard]] Result<Macro> macro_from_json_array(const nlohmann::json& array);

}  // namespace vellox::records
