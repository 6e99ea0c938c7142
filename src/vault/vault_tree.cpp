#include "vault/vault_tree.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

#include "records/session_metadata.hpp"
#include "vault/vault_bounds.hpp"
#include "vault/vault_files.hpp"
#include "vault/vault_layout.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

// The identity of a folder (device and inode), links followed.
using FolderId = std::pair<dev_t, ino_t>;

bool folder_id(const fs::path& path, FolderId& id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

records::VaultNode session_node(const fs::path& folder, std::string name, std::string id) {
  records::VaultNode node;
  node.id = std::move(id);
  node.node_type = "session";
  node.name = std::move(name);
  if (auto text = read_text_file(folder / kMetadataFile)) {
    if (auto meta = records::session_metadata_from_json(*text)) {
      node.name = std::move(meta->name);
      node.session_id = std::move(meta->id);
      node.port_name = std::move(meta->port_name);
      node.started_at = meta->started_at;
    }
  }
  return node;
}

bool is_link(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A link to a folder: shown as a folder without children. Nothing through it
// is read, so the tree never offers what lies beyond it as part of the vault.
records::VaultNode link_node(std::string name, std::string id) {
  records::VaultNode node;
  node.id = std::move(id);
  node.name = std::move(name);
  node.node_type = "folder";
  return node;
}

// `ancestors` holds the folders on the path from the root down to `folder`.
std::vector<records::VaultNode> walk(const fs::path& folder, const fs::path& root,
                                     std::set<FolderId>& ancestors) {
  std::vector<records::VaultNode> nodes;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return nodes;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path path = folder / it->path().filename();
    FolderId id;
    if (!folder_id(path, id)) continue;  // not a folder (links followed), or unreadable
    const std::string name = path.filename().string();
    if (name == kOwnFolder) continue;
    std::string rel = relative_form(path, root);
    if (is_link(path)) {
      nodes.push_back(link_node(name, std::move(rel)));
      continue;
    }
    if (ancestors.count(id) > 0) continue;  // a folder seen higher up (a bind mount, say)
    if (exists_at(path / kMetadataFile)) {
      nodes.push_back(session_node(path, name, std::move(rel)));
      continue;
    }
    records::VaultNode node;
    node.id = std::move(rel);
    node.name = name;
    node.node_type = "folder";
    ancestors.insert(id);
    node.children = walk(path, root, ancestors);
    ancestors.erase(id);
    nodes.push_back(std::move(node));
  }
  std::stable_sort(nodes.begin(), nodes.end(), vault_node_order);
  return nodes;
}

}  // namespace

bool vault_node_order(const records::VaultNode& a, const records::VaultNode& b) {
  const bool a_folder = a.node_type == "folder";
  const bool b_folder = b.node_type == "folder";
  if (a.node_type != b.node_type) {
    if (a_folder && b.node_type == "session") return true;
    if (a.node_type == "session" && b_folder) return false;
  }
  // std::string compares as unsigned bytes through char_traits<char>::compare (memcmp).
  return a.name < b.name;
}

std::vector<records::VaultNode> build_vault_tree(const fs::path& folder, const fs::path& root) {
  std::set<FolderId> ancestors;
  FolderId id;
  if (folder_id(folder, id)) ancestors.insert(id);
  return walk(folder, root, ancestors);
}

Result<std::vector<records::VaultNode>> get_vault_tree(const VaultState& state) {
  return state.with_root_locked([](const fs::path& root) -> std::vector<records::VaultNode> {
    // Walked from the root's resolved form, so that a session's metadata is
    // read by a path that holds no link.
    const auto bounds = VaultBounds::of(root);
    const fs::path& real_root = bounds ? bounds->real_root() : root;
    return build_vault_tree(real_root, real_root);
  });
}

}  // namespace vellox::vault
