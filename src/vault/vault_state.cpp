/*
 * Holds the open root, the index connection with its watcher, and the moves of recordings, each
 * group behind its own mutex. Commands work on a copy of the root, while the connection is only
 * lent out for the length of one call. Moves are stored as single hops and joined up on lookup.
 */
#include "vault/vault_state.hpp"

#include <utility>

#include "vault/index_db.hpp"
#include "vault/watcher.hpp"
#include "vault/watcher_hub.hpp"

namespace vellox::vault {

VaultState::VaultState() : hub_(std::make_unique<WatchHub>()) {}

// Defined here, where IndexDb and WatchHub are complete types, as the unique_ptr members need to
// destroy them.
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
  // The mutex is not recursive, so `statement` must not call with_index or install on this state.
  std::lock_guard lock(index_mutex_);
  if (index_db_) statement(*index_db_);
}

void VaultState::install(std::filesystem::path root, std::unique_ptr<IndexDb> db,
                         std::shared_ptr<WatchSet> watcher) {
  {
    std::lock_guard lock(root_mutex_);
    root_ = std::move(root);
  }
  // Declared outside the locked block so that the old objects outlive the lock.
  std::unique_ptr<IndexDb> old_db;
  std::shared_ptr<WatchSet> old_watcher;
  {
    std::lock_guard lock(index_mutex_);
    old_db = std::exchange(index_db_, std::move(db));
    old_watcher = std::exchange(watcher_, std::move(watcher));
  }
  // The earlier connection closes here, outside the lock.
}

void VaultState::note_recording_moved(const std::filesystem::path& from,
                                      const std::filesystem::path& to) {
  std::lock_guard lock(moves_mutex_);
  moved_recordings_.insert_or_assign(from, to);
  // A recording that comes to the old folder later is not the moved one.
  moved_recordings_.erase(to);
}

std::optional<std::filesystem::path> VaultState::where_recording_went(
    const std::filesystem::path& folder) const {
  std::lock_guard lock(moves_mutex_);
  std::optional<std::filesystem::path> went;
  // Each step follows one move; there are never more steps than moves.
  for (std::size_t step = 0; step < moved_recordings_.size(); ++step) {
    // After moves A to B and B to C, a lookup of A finds B, then C, then no further entry, and
    // answers C. If C then moves back to A, the entry for A is erased, so A answers none and B
    // answers A.
    auto next = moved_recordings_.find(went.value_or(folder));
    if (next == moved_recordings_.end()) break;
    went = next->second;
  }
  return went;
}

}  // namespace vellox::vault
