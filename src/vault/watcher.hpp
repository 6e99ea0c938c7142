#pragma once
// A recursive folder watcher: watches one root folder and every folder below
// it, and hands each report to its subscribers on the watcher's own thread, in
// the order the reports arrive. Subscribers are added and never removed; they
// are called until the watcher is destroyed, which stops and joins its thread.
// Thread-safe. (Linux: inotify, in watcher_inotify.cpp.)

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/result.hpp"

namespace vellox::vault {

enum class WatchKind { Created, Removed, Modified, RenamedFrom, RenamedTo, Other };

// One report of the watcher: an error (such as an overflow of the event
// queue), or one event of a kind with the absolute paths it concerns.
struct WatchReport {
  bool is_error = false;
  WatchKind kind = WatchKind::Other;
  std::vector<std::filesystem::path> paths;
  // For RenamedTo: the old path of the same rename when the watcher saw both halves.
  std::filesystem::path renamed_from;
};

using WatchSubscriber = std::function<void(const WatchReport&)>;

class WatchSet {
 public:
  // Starts watching `root` recursively (links below the root are not followed).
  // Fails with the system's text when the root cannot be watched; a folder
  // below it that cannot be watched (gone, unreadable, or the system's limit
  // of watches reached) is left out and the rest is still watched.
  [[nodiscard]] static Result<std::shared_ptr<WatchSet>> start(const std::filesystem::path& root);

  ~WatchSet();
  WatchSet(const WatchSet&) = delete;
  WatchSet& operator=(const WatchSet&) = delete;

  // Adds one subscriber; from now on it sees every report once.
  void subscribe(WatchSubscriber subscriber);
  // False once the root itself is gone (deleted or moved away): nothing more will be reported.
  [[nodiscard]] bool alive() const;

  class Impl;

 private:
  explicit WatchSet(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vellox::vault
