#include "records/port_list_item.hpp"

namespace vellox::records {

void write_json(JsonWriter& writer, const PortListItem& item) {
  writer.begin_object();
  writer.key("name").string(item.name);
  writer.key("port_type").string(item.port_type);
  writer.end_object();
}

std::string port_list_item_to_json(const PortListItem& item) {
  std::string out;
  JsonWriter writer(out);
  write_json(writer, item);
  return out;
}

std::string port_list_to_json(const std::vector<PortListItem>& items) {
  std::string out;
  JsonWriter writer(out);
  writer.begin_array();
  for (const auto& item : items) write_json(writer, item);
  writer.end_array();
  return out;
}

}  // namespace vellox::records
