#include "vault/vault_state.hpp"

#include <utility>

#include "vault/index_db.hpp"
#include "vault/watcher.hpp"
#include "vault/watcher_hub.hpp"

namespace vellox::vault {

VaultState::VaultState() : hub_(std::make_unique<WatchHub>()) {}

VaultState::~VaultState() = default;

Error VaultState::not_initialized() { return Error{"Vault not initialized"}; }

std::optional<std::filesystem::path> VaultState::root() const {
  std::lock_guard lock(root_mutex_);
  return root_;
}

Result<std::filesystem::path> VaultState::require_root() const {
  auto copy = root();
  if (!copy) return not_initialized();
  return std::move(*copy);
}

void VaultState::with_index(const std::function<void(IndexDb&)>& statement) {
  std::lock_guard lock(index_mutex_);
  if (index_db_) statement(*index_db_);
}

void VaultState::install(std::filesystem::path root, std::unique_ptr<IndexDb> db,
                         std::shared_ptr<WatchSet> watcher) {
  {
    std::lock_guard lock(root_mutex_);
    root_ = std::move(root);
  }
  std::unique_ptr<IndexDb> old_db;
  std::shared_ptr<WatchSet> old_watcher;
  {
    std::lock_guard lock(index_mutex_);
    old_db = std::exchange(index_db_, std::move(db));
    old_watcher = std::exchange(watcher_, std::move(watcher));
  }
  // The earlier connection closes here, outside the lock.
}

}  // namespace vellox::vault
