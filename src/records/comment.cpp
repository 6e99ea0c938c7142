/*
 * Converts comments to and from JSON through one table of fields, handed to the writer and to each
 * reader, so a key and its member are paired in a single place. The text forms go through
 * json_text and json_list_text, which call back into write_json here. The readers pass the same
 * table to the shared record readers, whether they start from text or from a parsed value.
 */
#include "records/comment.hpp"

#include "records/json_forms.hpp"
#include "records/record_reader.hpp"
#include "records/record_writer.hpp"

namespace vellox::records {
namespace {

using C = Comment;
// A new stored member needs an entry here and the count raised with it. Renaming a C++ member
// leaves the stored form alone, since the key is spelt out separately.
constexpr RecordShape<C, 6> kShape{
    "struct Comment",
    {{
        field<C, &C::id>("id", Presence::Required),
        field<C, &C::line>("line", Presence::Required),
        field<C, &C::line_preview>("linePreview", Presence::Required),
        field<C, &C::text>("text", Presence::Required),
        field<C, &C::created_at>("createdAt", Presence::Required),
        field<C, &C::updated_at>("updatedAt", Presence::Required),
    }},
};

}  // namespace

void write_json(JsonWriter& writer, const Comment& comment) {
  write_record(writer, kShape, comment);
}

std::string comment_to_json(const Comment& comment) { return json_text(comment); }

std::string comment_to_json_pretty(const Comment& comment, int depth) {
  return json_text(comment, JsonStyle::Indented, depth);
}

std::string comment_list_to_json(const std::vector<Comment>& comments) {
  return json_list_text(comments);
}

std::string comment_list_to_json_pretty(const std::vector<Comment>& comments) {
  return json_list_text(comments, JsonStyle::Indented);
}

Result<Comment> comment_from_json(JsonTextReader& reader) { return read_record(reader, kShape); }

Result<Comment> comment_from_json(std::string_view text) { return record_from_text(text, kShape); }

Result<std::vector<Comment>> comment_list_from_json(std::string_view text) {
  return record_list_from_text(text, kShape);
}

Result<Comment> comment_from_value(const nlohmann::json& value) {
  return read_record(value, kShape);
}

Result<Comment> comment_from_json_object(const nlohmann::json& object) {
  return read_record_object(object, kShape);
}

Result<Comment> comment_from_json_array(const nlohmann::json& array) {
  return read_record_array(array, kShape);
}

Result<std::vector<Comment>> comment_list_from_value(const nlohmann::json& value) {
  return record_list_from_value(value, kShape);
}

}  // namespace vellox::records
