/*
 * Writes a JSON tree with a loop and an explicit stack of open containers instead of recursion.
 * Each round writes one value, or opens a non-empty container and pushes its iterators. It then
 * closes finished containers until one offers a next member, and ends when the stack is empty. For
 * {"a":[1]} it opens the object, writes the key, opens the array, writes 1, then closes both.
 */
#include "records/generic_json.hpp"

#include <vector>

namespace vellox::records {
namespace {

// Writes values that need no stack entry. Binary and discarded values have no JSON form and come
// out as null.
void write_scalar(JsonWriter& writer, const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::boolean:
      writer.boolean(value.get<bool>());
      return;
    case Type::number_integer:
      writer.signed_integer(value.get<int64_t>());
      return;
    case Type::number_unsigned:
      writer.unsigned_integer(value.get<uint64_t>());
      return;
    case Type::number_float:
      writer.floating(value.get<double>());
      return;
    case Type::string:
      writer.string(value.get_ref<const std::string&>());
      return;
    case Type::object:  // only empty ones get here
      writer.begin_object().end_object();
      return;
    case Type::array:
      writer.begin_array().end_array();
      return;
    case Type::null:
    case Type::binary:
    case Type::discarded:
      writer.null();
      return;
  }
  writer.null();
}

}  // namespace

void write_generic(JsonWriter& writer, const nlohmann::json& value) {
  struct Open {
    nlohmann::json::const_iterator next;
    nlohmann::json::const_iterator end;
    bool object;
  };
  std::vector<Open> open;
  const nlohmann::json* current = &value;
  while (true) {
    const bool container = current->is_object() || current->is_array();
    if (container && !current->empty()) {
      if (current->is_object()) {
        writer.begin_object();
      } else {
        writer.begin_array();
      }
      // The iterators point into the caller's value, which must stay unchanged until the writing
      // ends.
      open.push_back({current->cbegin(), current->cend(), current->is_object()});
    } else {
      write_scalar(writer, *current);
    }
    current = nullptr;
    while (!open.empty()) {
      Open& top = open.back();
      if (top.next == top.end) {
        if (top.object) {
          writer.end_object();
        } else {
          writer.end_array();
        }
        open.pop_back();
        continue;
      }
      if (top.object) writer.key(top.next.key());
      current = &*top.next;
      // Advanced before leaving the loop: the next round may push onto `open`, which can move its
      // entries, and on return this container must continue with the following member.
      ++top.next;
      break;
    }
    if (current == nullptr) return;
  }
}

std::string generic_to_json(const nlohmann::json& value, JsonStyle style) {
  std::string out;
  JsonWriter writer(out, style);
  write_generic(writer, value);
  return out;
}

}  // namespace vellox::records
