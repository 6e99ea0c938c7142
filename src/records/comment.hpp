#pragma once
// A note on one line of a recorded session's log. A session's comments are
// stored indented as its `comments.json` (a JSON array) and travel compact in
// command answers and arguments. A plain value. Readers and writers are pure
// functions; any thread. The readers of parsed values serve command arguments.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "records/json_text_reader.hpp"
#include "records/json_writer.hpp"

namespace vellox::records {

struct Comment {
  std::string id;
  uint64_t line = 0;         // the commented line's index, from 0
  std::string line_preview;  // "linePreview"
  std::string text;
  int64_t created_at = 0;  // "createdAt", ms since the Unix epoch
  int64_t updated_at = 0;  // "updatedAt"

  friend bool operator==(const Comment&, const Comment&) = default;
};

// Writes the six keys in declaration order.
void write_json(JsonWriter& writer, const Comment& comment);

[[nodiscard]] std::string comment_to_json(const Comment& comment);
// The indented form at `depth` (1 for an element of the stored list).
[[nodiscard]] std::string comment_to_json_pretty(const Comment& comment, int depth = 0);
// The `read_comments` answer.
[[nodiscard]] std::string comment_list_to_json(const std::vector<Comment>& comments);
// The content of `comments.json` (no final line end).
[[nodiscard]] std::string comment_list_to_json_pretty(const std::vector<Comment>& comments);

// Reads one comment at the reader's position.
[[nodiscard]] Result<Comment> comment_from_json(JsonTextReader& reader);
// Reads a whole text holding one comment.
[[nodiscard]] Result<Comment> comment_from_json(std::string_view text);
// Reads the whole text of a `comments.json`; the first failing comment fails the list.
[[nodiscard]] Result<std::vector<Comment>> comment_list_from_json(std::string_view text);

// Readers of parsed values; failures carry no position.
[[nodiscard]] Result<Comment> comment_from_value(const nlohmann::json& value);
[[nodiscard]] Result<Comment> comment_from_json_object(const nlohmann::json& object);
[[nodiscard]] Result<Comment> comment_from_json_array(const nlohmann::json& array);
// The `comments` argument of `write_comments`.
[[nodiscard]] Result<std::vector<Comment>> comment_list_from_value(const nlohmann::json& value);

}  // namespace vellox::records
