#pragma once
// One available serial port, an element of the `list_ports` answer. A plain value.

#include <string>
#include <vector>

#include "records/json_writer.hpp"

namespace vellox::records {

struct PortListItem {
  std::string name;       // the port's name as the system lists it
  std::string port_type;  // the kind of port as text

  friend bool operator==(const PortListItem&, const PortListItem&) = default;
};

// Writes the object `name`, `port_type`, keys in that order.
void write_json(JsonWriter& writer, const PortListItem& item);

[[nodiscard]] std::string port_list_item_to_json(const PortListItem& item);
// The compact array of the items in list order ("[]" when empty).
[[nodiscard]] std::string port_list_to_json(const std::vector<PortListItem>& items);

}  // namespace vellox::records
