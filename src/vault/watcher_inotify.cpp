// The Linux side of WatchSet: one inotify instance per watch set, one watch per
// folder of the tree, one thread that polls the instance and a stop eventfd.
//
// A folder that appears (created, or moved in) is watched at once. Entries that
// were created inside a new folder before its watch took hold are reported as
// created by a scan of the folder; the names the scan reported are remembered
// per folder so that a creation event for the same entry, queued between the
// watch and the scan, is not reported a second time.

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/unique_fd.hpp"
#include "vault/watcher.hpp"

namespace vellox::vault {
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Old halves of renames waiting for their new half; a bound keeps unpaired ones from piling up.
constexpr std::size_t kMaxPendingMoves = 1024;

std::string errno_text(int err) { return std::system_category().message(err); }

bool is_real_folder(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

}  // namespace

class WatchSet::Impl {
 public:
  Impl(UniqueFd inotify, UniqueFd stop, fs::path root)
      : inotify_(std::move(inotify)), stop_(std::move(stop)), root_(std::move(root)) {}

  ~Impl() {
    if (thread_.joinable()) {
      uint64_t one = 1;
      (void)!::write(stop_.get(), &one, sizeof one);
      thread_.join();
    }
  }

  // Watches the root and every folder below it. Runs before the thread starts.
  // Only a root that cannot be watched is a failure.
  Result<> watch_tree() {
    int wd = ::inotify_add_watch(inotify_.get(), root_.c_str(), kWatchMask);
    if (wd < 0) return Error{errno_text(errno)};
    remember(wd, root_);
    root_wd_ = wd;
    std::error_code ec;
    for (fs::recursive_directory_iterator
             it(root_, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
      if (!it->is_symlink() && it->is_directory()) {
        int sub = ::inotify_add_watch(inotify_.get(), it->path().c_str(), kWatchMask);
        // A folder that went away or cannot be read, or the system's limit of
        // watches reached: the rest of the tree is still watched.
        if (sub < 0) continue;
        remember(sub, it->path());
      }
    }
    return {};
  }

  void run() {
    thread_ = std::thread([this] { loop(); });
  }

  void subscribe(WatchSubscriber subscriber) {
    std::lock_guard lock(subscribers_mutex_);
    subscribers_.push_back(std::move(subscriber));
  }

  [[nodiscard]] bool alive() const { return alive_.load(); }

 private:
  void loop() {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer{};
    std::array<pollfd, 2> fds{pollfd{inotify_.get(), POLLIN, 0}, pollfd{stop_.get(), POLLIN, 0}};
    for (;;) {
      int ready = ::poll(fds.data(), fds.size(), -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      ssize_t n = ::read(inotify_.get(), buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        deliver(WatchReport{true, WatchKind::Other, {}, {}});
        return;
      }
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        handle(*event);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  void handle(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      deliver(WatchReport{true, WatchKind::Other, {}, {}});
      return;
    }
    if (event.mask & IN_IGNORED) {
      forget(event.wd);
      if (event.wd == root_wd_) alive_ = false;
      return;
    }
    auto folder = paths_.find(event.wd);
    if (folder == paths_.end()) return;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
      // The parent's watch reports the entry itself; a root that went away ends the set.
      if (event.wd == root_wd_) alive_ = false;
      return;
    }
    if (event.len == 0) return;
    const std::string name(event.name);
    const fs::path path = folder->second / name;
    const bool is_dir = (event.mask & IN_ISDIR) != 0;
    auto& scanned = scanned_[event.wd];

    if (event.mask & IN_CREATE) {
      if (scanned.erase(name) > 0) return;  // already reported by a scan
      deliver(WatchReport{false, WatchKind::Created, {path}, {}});
      if (is_dir) watch_new_folder(path, true);
    } else if (event.mask & IN_DELETE) {
      scanned.erase(name);
      deliver(WatchReport{false, WatchKind::Removed, {path}, {}});
    } else if (event.mask & IN_MOVED_FROM) {
      scanned.erase(name);
      if (is_dir) unwatch_below(path);
      if (moves_.size() >= kMaxPendingMoves) moves_.clear();
      moves_[event.cookie] = path;
      deliver(WatchReport{false, WatchKind::RenamedFrom, {path}, {}});
    } else if (event.mask & IN_MOVED_TO) {
      scanned.erase(name);
      WatchReport report{false, WatchKind::RenamedTo, {path}, {}};
      if (auto from = moves_.find(event.cookie); from != moves_.end()) {
        report.renamed_from = std::move(from->second);
        moves_.erase(from);
      }
      deliver(report);
      if (is_dir) watch_new_folder(path, false);
    }
  }

  // Watches `folder` and the folders below it. With `report_contents`, entries
  // found inside (which were created before the watch held) are reported as created.
  void watch_new_folder(const fs::path& folder, bool report_contents) {
    if (!is_real_folder(folder)) return;
    int wd = ::inotify_add_watch(inotify_.get(), folder.c_str(), kWatchMask);
    if (wd < 0) {
      if (errno != ENOENT) deliver(WatchReport{true, WatchKind::Other, {}, {}});
      return;
    }
    remember(wd, folder);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path child = it->path();
      if (report_contents) {
        scanned_[wd].insert(child.filename().string());
        deliver(WatchReport{false, WatchKind::Created, {child}, {}});
      }
      watch_new_folder(child, report_contents);
    }
  }

  void remember(int wd, const fs::path& path) { paths_[wd] = path; }

  void forget(int wd) {
    paths_.erase(wd);
    scanned_.erase(wd);
  }

  // Drops the watches of `folder` and everything below it (moved away or replaced).
  void unwatch_below(const fs::path& folder) {
    const std::string prefix = folder.string();
    for (auto it = paths_.begin(); it != paths_.end();) {
      const std::string p = it->second.string();
      bool below =
          p == prefix || (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0 &&
                          p[prefix.size()] == '/');
      if (below && it->first != root_wd_) {
        ::inotify_rm_watch(inotify_.get(), it->first);
        scanned_.erase(it->first);
        it = paths_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void deliver(const WatchReport& report) {
    std::lock_guard lock(subscribers_mutex_);
    for (const auto& subscriber : subscribers_) subscriber(report);
  }

  UniqueFd inotify_;
  UniqueFd stop_;
  const fs::path root_;
  int root_wd_ = -1;                                        // constant once watch_tree ran
  std::unordered_map<int, fs::path> paths_;                 // watcher thread only
  std::unordered_map<int, std::set<std::string>> scanned_;  // watcher thread only
  std::unordered_map<uint32_t, fs::path> moves_;  // watcher thread only: rename cookie -> old path
  std::atomic<bool> alive_{true};
  std::mutex subscribers_mutex_;
  std::vector<WatchSubscriber> subscribers_;  // guarded by subscribers_mutex_
  std::thread thread_;
};

WatchSet::WatchSet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WatchSet::~WatchSet() = default;

Result<std::shared_ptr<WatchSet>> WatchSet::start(const fs::path& root) {
  if (root.native().find('\0') != std::string::npos) return Error{errno_text(EINVAL)};
  UniqueFd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (inotify.get() < 0) return Error{errno_text(errno)};
  UniqueFd stop(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (stop.get() < 0) return Error{errno_text(errno)};
  auto impl = std::make_unique<Impl>(std::move(inotify), std::move(stop), root);
  if (auto watched = impl->watch_tree(); !watched) return watched.error();
  impl->run();
  return std::shared_ptr<WatchSet>(new WatchSet(std::move(impl)));
}

void WatchSet::subscribe(WatchSubscriber subscriber) { impl_->subscribe(std::move(subscriber)); }

bool WatchSet::alive() const { return impl_->alive(); }

}  // namespace vellox::vault
