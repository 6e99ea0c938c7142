#pragma once
// Reads one JSON text (a client's request frame) into its top-level shape:
// the members of an object with the position of each key, the elements of an
// array, or any other value. Nested values become generic JSON values (a key
// given twice keeps its later value). Syntax errors carry the position suffix
// " at line {} column {}". Nesting deeper than 127 levels is refused, so a
// hostile frame cannot exhaust the stack. Pure; any thread.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "records/json_text_reader.hpp"

namespace vellox::ws_server {

using records::position_suffix;
using records::TextPosition;

struct JsonMember {
  std::string key;
  nlohmann::json value;
  TextPosition key_end;    // the key's closing quotation mark
  TextPosition value_end;  // the value's last character
};

struct JsonTopLevel {
  enum class Kind { Object, Array, Other };
  Kind kind = Kind::Other;
  std::vector<JsonMember> members;       // Object: in text order, repeats kept
  std::vector<nlohmann::json> elements;  // Array
  std::vector<TextPosition> element_ends;
  nlohmann::json value;  // Other: the value itself
  TextPosition end;      // the closing bracket or the value's last character
};

// The top-level value of `text`, which must hold exactly one JSON value with
// optional white space around it. Fails with a syntax error text and its position.
[[nodiscard]] Result<JsonTopLevel> read_json_top_level(std::string_view text);

}  // namespace vellox::ws_server
