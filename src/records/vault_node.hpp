#pragma once
// One node of the vault tree, the `get_vault_tree` answer. A plain value that
// owns its children. The writer is a pure function; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/json_writer.hpp"

namespace vellox::records {

struct VaultNode {
  std::string id;         // path relative to the vault root, "/"-separated
  std::string name;       // the folder's own name
  std::string node_type;  // "nodeType": "folder" or "session"
  std::vector<VaultNode> children{};
  // Session nodes whose metadata was read; absent otherwise (written as null).
  std::optional<std::string> session_id{};  // "sessionId"
  std::optional<std::string> port_name{};   // "portName"
  std::optional<int64_t> started_at{};      // "startedAt"

  friend bool operator==(const VaultNode&, const VaultNode&) = default;
};

// Writes all seven keys in declaration order, children nested depth-first.
void write_json(JsonWriter& writer, const VaultNode& node);

[[nodiscard]] std::string vault_node_to_json(const VaultNode& node);
// The `get_vault_tree` answer: the nodes directly under the root ("[]" when empty).
[[nodiscard]] std::string vault_tree_to_json(const std::vector<VaultNode>& nodes);

}  // namespace vellox::records
