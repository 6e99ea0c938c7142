/*
 * Chooses the top-level shape from the first character and lets the reader's callbacks collect the
 * parts with their positions. The first error ends the read, and nothing gathered so far is
 * returned.
 */
#include "ws_server/json_text_reader.hpp"

#include <utility>

namespace vellox::ws_server {

Result<JsonTopLevel> read_json_top_level(std::string_view text) {
  records::JsonTextReader reader(text);
  const auto first = reader.peek();
  JsonTopLevel top;
  Result<> body;
  if (first == '{') {
    top.kind = JsonTopLevel::Kind::Object;
    body = reader.read_object(
        [&](const std::string& key) -> Result<> {
          // Added with a null value as soon as the key is read; the value callback then completes
          // the last member. This depends on the two callbacks alternating.
          top.members.push_back(JsonMember{key, nullptr, reader.position(), {}});
          return {};
        },
        [&](const std::string&) -> Result<> {
          auto value = reader.read_value();
          if (!value) return value.error();
          top.members.back().value = std::move(*value);
          top.members.back().value_end = reader.position();
          return {};
        });
  } else if (first == '[') {
    top.kind = JsonTopLevel::Kind::Array;
    body = reader.read_array([&]() -> Result<> {
      auto value = reader.read_value();
      if (!value) return value.error();
      top.elements.push_back(std::move(*value));
      top.element_ends.push_back(reader.position());
      return {};
    });
  } else {
    auto value = reader.read_value();
    if (!value) return value.error();
    top.value = std::move(*value);
  }
  // In the branch for other values `body` keeps its initial success, so this catches only object
  // and array errors.
  if (!body) return body.error();
  // Taken before finish() checks what follows the value.
  top.end = reader.position();
  if (auto rest = reader.finish(); !rest) return rest.error();
  return top;
}

}  // namespace vellox::ws_server
