/*
 * Writes listed ports as JSON: `write_json` lays out one object by hand, and the two text
 * functions pass their items to the shared helpers.
 */
#include "records/port_list_item.hpp"

#include "records/json_forms.hpp"

namespace vellox::records {

void write_json(JsonWriter& writer, const PortListItem& item) {
  writer.begin_object();
  writer.key("name").string(item.name);
  writer.key("port_type").string(item.port_type);
  writer.end_object();
}

std::string port_list_item_to_json(const PortListItem& item) { return json_text(item); }

std::string port_list_to_json(const std::vector<PortListItem>& items) {
  return json_list_text(items);
}

}  // namespace vellox::records
