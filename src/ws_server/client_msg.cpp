/*
 * Turns the text of one frame into a typed request or a one-line error. The text is first split
 * into its top level; the object or array path then finds the tag's row in a constant table and
 * gathers pointers to the field values in that row's order, which the build step converts by
 * position. Those pointers refer into the parsed top level, so it has to stay alive until the
 * build step returns. The first problem met ends the reading, and no partial request comes out.
 */
#include "ws_server/client_msg.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>

#include "records/json_describe.hpp"
#include "ws_server/json_text_reader.hpp"

namespace vellox::ws_server {
namespace {

enum class Tag { ListPorts, Subscribe, Unsubscribe, Send, SendBytes };

struct Variant {
  Tag tag;
  std::string_view name;
  std::vector<std::string_view> fields;  // in declaration order
};

// The order of each field list is binding: arrays are matched against it by position, and build
// reads f[0] and f[1] by it. Reordering a row here means changing build too.
const std::array<Variant, 5>& variants() {
  static const std::array<Variant, 5> table{{
      {Tag::ListPorts, "list_ports", {}},
      {Tag::Subscribe, "subscribe", {"port"}},
      {Tag::Unsubscribe, "unsubscribe", {"port"}},
      {Tag::Send, "send", {"port", "data"}},
      {Tag::SendBytes, "send_bytes", {"port", "bytes"}},
  }};
  return table;
}

// The variant named by a tag value, or the error text (without position).
Result<const Variant*> variant_of(const nlohmann::json& tag) {
  if (!tag.is_string()) {
    return Error{fmt::format("invalid type: {}, expected a string naming the message type",
                             records::describe_json_value(tag))};
  }
  const auto& name = tag.get_ref<const std::string&>();
  for (const auto& v : variants()) {
    // Points into the static table, so the result stays valid after this call.
    if (v.name == name) return &v;
  }
  return Error{fmt::format(
      "unknown variant `{}`, expected one of `list_ports`, `subscribe`, `unsubscribe`, `send`, "
      "`send_bytes`",
      name)};
}

Result<std::string> read_text(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return Error{fmt::format("invalid type: {}, expected a string", records::describe_json_value(v))};
}

Result<std::vector<uint8_t>> read_bytes(const nlohmann::json& v) {
  if (!v.is_array()) {
    return Error{
        fmt::format("invalid type: {}, expected a sequence", records::describe_json_value(v))};
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(v.size());
  for (const auto& b : v) {
    // The unsigned test has to come first, because is_number_integer is also true for unsigned
    // values and would reject good bytes. A parsed 255 is kept, 256 fails the range check, -1
    // falls to the integer branch, and 1.5 or "7" is an invalid type.
    if (b.is_number_unsigned()) {
      const auto n = b.get<uint64_t>();
      if (n > 255) {
        return Error{
            fmt::format("invalid value: {}, expected u8", records::describe_json_value(b))};
      }
      bytes.push_back(static_cast<uint8_t>(n));
    } else if (b.is_number_integer()) {
      return Error{fmt::format("invalid value: {}, expected u8", records::describe_json_value(b))};
    } else {
      return Error{fmt::format("invalid type: {}, expected u8", records::describe_json_value(b))};
    }
  }
  return bytes;
}

// Builds the variant from its field values, given in declaration order.
Result<ClientMsg> build(Tag tag, const std::vector<const nlohmann::json*>& f) {
  // Relies on the caller to pass exactly as many values as the tag's row has fields; the indexes
  // are not checked here. Values are converted in order, so with two bad fields the error names
  // the first.
  switch (tag) {
    case Tag::ListPorts:
      return ClientMsg{ListPorts{}};
    case Tag::Subscribe:
    case Tag::Unsubscribe: {
      auto port = read_text(*f[0]);
      if (!port) return port.error();
      if (tag == Tag::Subscribe) return ClientMsg{Subscribe{std::move(*port)}};
      return ClientMsg{Unsubscribe{std::move(*port)}};
    }
    case Tag::Send: {
      auto port = read_text(*f[0]);
      if (!port) return port.error();
      auto data = read_text(*f[1]);
      if (!data) return data.error();
      return ClientMsg{Send{std::move(*port), std::move(*data)}};
    }
    case Tag::SendBytes: {
      auto port = read_text(*f[0]);
      if (!port) return port.error();
      auto bytes = read_bytes(*f[1]);
      if (!bytes) return bytes.error();
      return ClientMsg{SendBytes{std::move(*port), std::move(*bytes)}};
    }
  }
  return Error{"unreachable"};
}

Result<ClientMsg> from_object(const JsonTopLevel& top) {
  const JsonMember* type = nullptr;
  for (const auto& m : top.members) {
    if (m.key != "type") continue;
    // The search goes on after a match so that a second "type" is caught here, before the tag
    // itself is judged.
    if (type) return Error{"duplicate field `type`" + position_suffix(m.key_end)};
    type = &m;
  }
  if (!type) return Error{"missing field `type`" + position_suffix(top.end)};
  auto variant = variant_of(type->value);
  if (!variant) return Error{variant.error().text + position_suffix(type->value_end)};

  std::vector<const nlohmann::json*> fields;
  for (std::string_view field : (*variant)->fields) {
    const nlohmann::json* found = nullptr;
    // Scans to the end for each field, since stopping at the first match would hide a duplicate.
    // Keys outside the row are passed over, even when repeated. Fields are checked in table order,
    // so {"type":"send"} reports `port` as missing, not `data`.
    for (const auto& m : top.members) {
      if (m.key != field) continue;
      if (found) return Error{fmt::format("duplicate field `{}`", field)};
      found = &m.value;
    }
    if (!found) return Error{fmt::format("missing field `{}`", field)};
    fields.push_back(found);
  }
  return build((*variant)->tag, fields);
}

Result<ClientMsg> from_array(const JsonTopLevel& top) {
  // Has to precede the tag lookup, which reads element 0.
  if (top.elements.empty()) {
    return Error{"invalid length 0, expected an array starting with the message type" +
                 position_suffix(top.end)};
  }
  auto variant = variant_of(top.elements[0]);
  if (!variant) return Error{variant.error().text + position_suffix(top.element_ends[0])};
  // The tag is not counted: ["send","x"] gives found 1 against expected 2 and fails, while
  // ["list_ports"] gives 0 against 0 and passes. After this check build can index its values
  // freely.
  const std::size_t found = top.elements.size() - 1;
  const std::size_t expected = (*variant)->fields.size();
  if (found != expected) {
    return Error{fmt::format("invalid length {}, expected {} {} after the tag `{}`", found,
                             expected, expected == 1 ? "field" : "fields", (*variant)->name)};
  }
  std::vector<const nlohmann::json*> fields;
  for (std::size_t i = 1; i < top.elements.size(); ++i) fields.push_back(&top.elements[i]);
  return build((*variant)->tag, fields);
}

}  // namespace

Result<ClientMsg> client_msg_from_json(std::string_view text) {
  auto top = read_json_top_level(text);
  if (!top) return top.error();
  switch (top->kind) {
    case JsonTopLevel::Kind::Object:
      return from_object(*top);
    case JsonTopLevel::Kind::Array:
      return from_array(*top);
    case JsonTopLevel::Kind::Other:
      break;
  }
  return Error{fmt::format("invalid type: {}, expected an object or an array tagged by \"type\"",
                           records::describe_json_value(top->value)) +
               position_suffix(top->end)};
}

}  // namespace vellox::ws_server
