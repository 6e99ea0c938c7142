/*
 * Finds or starts the watch set of a root and subscribes to it under one lock, so two callers
 * cannot start two sets for the same key.
 */
#include "vault/watcher_hub.hpp"

#include <system_error>
#include <utility>

namespace vellox::vault {

Result<std::shared_ptr<WatchSet>> WatchHub::subscribe(const std::filesystem::path& root,
                                                      WatchSubscriber subscriber) {
  std::error_code ec;
  // Resolving links lets different spellings of one root share a set.
  auto key = std::filesystem::weakly_canonical(root, ec);
  if (ec) key = root.lexically_normal();
  std::lock_guard lock(mutex_);
  auto& set = sets_[key];
  if (!set || !set->alive()) {
    auto started = WatchSet::start(root);
    if (!started) {
      // Removes the empty slot that operator[] has just made.
      if (!set) sets_.erase(key);
      return started.error();
    }
    set = std::move(*started);
  }
  set->subscribe(std::move(subscriber));
  return set;
}

}  // namespace vellox::vault
