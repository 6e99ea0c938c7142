#pragma once
// The open vault: two slots, each behind its own mutex. The index slot holds
// the connection to the index database together with the folder watcher of the
// vault; the root slot holds the absolute root folder exactly as init_vault was
// given it. Both are empty until the first successful init_vault, which fills
// them (root first, then index); they are never emptied again.
//
// Lock rules: the two slot locks are never held at once. A command copies the
// root (root()/require_root()) and releases it before touching files; it holds
// the index lock only while its one statement runs (with_index). Only the tree
// walk keeps the root locked for its whole run (with_root_locked).
// Thread-safe.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/result.hpp"

namespace vellox::vault {

class IndexDb;
class WatchHub;
class WatchSet;

class VaultState {
 public:
  VaultState();
  ~VaultState();
  VaultState(const VaultState&) = delete;
  VaultState& operator=(const VaultState&) = delete;

  // A copy of the root, or none while no vault is open. Locks the root slot only while copying.
  [[nodiscard]] std::optional<std::filesystem::path> root() const;
  // The same, failing with "Vault not initialized" while no vault is open.
  [[nodiscard]] Result<std::filesystem::path> require_root() const;

  // Runs `walk` on the root with the root slot locked for the whole run.
  // Fails with "Vault not initialized" (without running `walk`) while no vault is open.
  template <class Walk>
  auto with_root_locked(Walk&& walk) const -> Result<decltype(walk(std::filesystem::path{}))> {
    std::lock_guard lock(root_mutex_);
    if (!root_) return not_initialized();
    return walk(*root_);
  }

  // Runs `statement` on the open index database with the index slot locked;
  // does nothing while no database is open.
  void with_index(const std::function<void(IndexDb&)>& statement);

  // Makes a newly opened vault the open one: stores the root, then (under its
  // own lock) the database and the watcher, dropping the earlier ones.
  void install(std::filesystem::path root, std::unique_ptr<IndexDb> db,
               std::shared_ptr<WatchSet> watcher);

  // The shared watch sets of this state, one per watched root. Lives as long as the state.
  [[nodiscard]] WatchHub& watch_hub() { return *hub_; }

  // Recordings saved out of their folder in this run, so that a page still
  // naming the old folder can be answered with the new one. Folders are kept
  // as given: callers hand both calls one spelling of a folder.
  void note_recording_moved(const std::filesystem::path& from, const std::filesystem::path& to);
  // Where the recording that was at `folder` went, after every later move of
  // it; none when it never moved.
  [[nodiscard]] std::optional<std::filesystem::path> where_recording_went(
      const std::filesystem::path& folder) const;

 private:
  [[nodiscard]] static Error not_initialized();

  mutable std::mutex index_mutex_;     // never held together with root_mutex_
  std::unique_ptr<IndexDb> index_db_;  // guarded by index_mutex_
  std::shared_ptr<WatchSet> watcher_;  // guarded by index_mutex_; keeps the watch set alive

  mutable std::mutex root_mutex_;              // never held together with index_mutex_
  std::optional<std::filesystem::path> root_;  // guarded by root_mutex_

  std::unique_ptr<WatchHub> hub_;  // constant after construction; synchronises itself

  mutable std::mutex moves_mutex_;  // never held together with another lock
  std::map<std::filesystem::path, std::filesystem::path>
      moved_recordings_;  // guarded by moves_mutex_
};

}  // namespace vellox::vault
