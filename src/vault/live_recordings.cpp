#include "vault/live_recordings.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include "vault/vault_path.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

// One spelling per folder: links, "." and ".." resolved as far as the folder exists.
fs::path comparable(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) resolved = path.lexically_normal();
  if (!resolved.empty() && !resolved.has_filename()) resolved = resolved.parent_path();
  return resolved;
}

}  // namespace

fs::path comparable_folder(const fs::path& path) { return comparable(path); }

std::vector<fs::path> live_recording_folders(const serial::SerialState& state) {
  std::vector<std::shared_ptr<serial::LogFolderSlot>> slots;
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    for (const auto& [key, session] : state.port_sessions->sessions) {
      slots.push_back(session->log_folder);
    }
  }
  std::vector<fs::path> live;
  for (const auto& slot : slots) {
    std::lock_guard folder_lock(slot->mutex);
    if (slot->folder) live.push_back(*slot->folder);
  }
  {
    std::lock_guard parked_lock(state.disconnected_ports->mutex);
    for (const auto& lost : state.disconnected_ports->ports) {
      if (lost.log_folder) live.push_back(*lost.log_folder);
    }
  }
  for (auto& folder : live) folder = comparable(folder);
  return live;
}

bool holds_live_recording(const fs::path& item, const std::vector<fs::path>& live) {
  const fs::path outer = comparable(item);
  return std::any_of(live.begin(), live.end(), [&](const fs::path& folder) {
    return std::mismatch(outer.begin(), outer.end(), folder.begin(), folder.end()).first ==
           outer.end();
  });
}

Result<> refuse_live_recording(const serial::SerialState& state, const fs::path& item,
                               std::string_view refusal) {
  if (holds_live_recording(item, live_recording_folders(state))) {
    return Error{std::string(refusal)};
  }
  return {};
}

Result<> refuse_live_item(const serial::SerialState& state, const VaultState& vault,
                          std::string_view rel_path, std::string_view refusal) {
  const auto root = vault.root();
  if (!root) return {};
  auto item = join_vault_path(*root, rel_path);
  if (!item) return {};
  return refuse_live_recording(state, *item, refusal);
}

std::vector<std::string> without_live_recordings(const serial::SerialState& state,
                                                 const VaultState& vault,
                                                 std::vector<std::string> rel_paths) {
  const auto root = vault.root();
  if (!root) return rel_paths;
  const auto live = live_recording_folders(state);
  std::erase_if(rel_paths, [&](const std::string& rel) {
    auto item = join_vault_path(*root, rel);
    return item && holds_live_recording(*item, live);
  });
  return rel_paths;
}

}  // namespace vellox::vault
