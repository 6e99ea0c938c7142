#pragma once
// The watch sets of one VaultState, one per root folder. Every init_vault adds
// a subscriber to the set of its root instead of starting a watcher of its
// own, so repeated init_vault calls cost no further system watches while each
// of them still sees every change once. Sets live as long as the hub.
// Thread-safe.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "core/result.hpp"
#include "vault/watcher.hpp"

namespace vellox::vault {

class WatchHub {
 public:
  // Adds `subscriber` to the watch set of `root`, starting that set when the
  // root has none yet (or its earlier set lost its root). Answers the set.
  // Fails with the watcher's text; the subscriber is then not added.
  [[nodiscard]] Result<std::shared_ptr<WatchSet>> subscribe(const std::filesystem::path& root,
                                                            WatchSubscriber subscriber);

 private:
  std::mutex mutex_;
  std::map<std::filesystem::path, std::shared_ptr<WatchSet>> sets_;  // guarded by mutex_
};

}  // namespace vellox::vault
