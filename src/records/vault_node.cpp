/*
 * Writes a vault node and everything below it as nested JSON objects, by recursion into the
 * children; the list form does so for several top nodes.
 */
#include "records/vault_node.hpp"

#include "records/json_forms.hpp"

namespace vellox::records {

void write_json(JsonWriter& writer, const VaultNode& node) {
  writer.begin_object();
  writer.key("id").string(node.id);
  writer.key("name").string(node.name);
  writer.key("nodeType").string(node.node_type);
  writer.key("children").begin_array();
  // Recurses one call deeper per tree level; a leaf still gets an empty `children` array.
  for (const auto& child : node.children) write_json(writer, child);
  writer.end_array();
  writer.key("sessionId").optional_string(node.session_id);
  writer.key("portName").optional_string(node.port_name);
  writer.key("startedAt").optional_signed(node.started_at);
  writer.end_object();
}

std::string vault_node_to_json(const VaultNode& node) { return json_text(node); }

std::string vault_tree_to_json(const std::vector<VaultNode>& nodes) {
  return json_list_text(nodes);
}

}  // namespace vellox::records
