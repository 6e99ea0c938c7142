// The folder watcher and "vault-changed": which changes are reported, how
// often, and the shared watch set behind repeated init_vault calls.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "vault/init_vault.hpp"
#include "vault/vault_watch_handler.hpp"
#include "vault/watcher_hub.hpp"
#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

using namespace std::chrono_literals;

// Counts events exactly instead of sleeping and hoping. The probe is subscribed at the first
// `events_of`, so a test must make its further `open_vault` or `init_vault` calls before that; a
// watcher added later would come after the probe and might not have reported yet when the count is
// taken.
class WatcherTest : public VaultTest {
 protected:
  void SetUp() override { open_vault(); }

  // Runs `change`, then answers how many "vault-changed" events it caused.
  // A marker folder made afterwards shows when everything before it has been
  // handled: a probe subscribed after the vault's watchers sees the marker
  // only once every watcher before it has seen it (and all that came first).
  std::size_t events_of(const std::function<void()>& change, std::size_t watchers = 1) {
    ensure_probe();
    // Drops what setup and the previous call left behind, including the removal of the last
    // marker, which the previous call waited for.
    app_.clear();
    change();
    // The probe's set is not emptied between calls, so a reused name would satisfy the wait at
    // once. The counter gives marker1, marker2 and so on.
    const std::string marker = "marker" + std::to_string(++markers_);
    fs::create_directory(root_ / marker);
    EXPECT_TRUE(probe_->wait_for("+" + marker)) << "the watcher never reported " << marker;
    // Taken before the marker is removed, so the marker adds one creation per watcher and no
    // removal. With 3 watchers and one new folder, 6 events minus 3 leaves 3.
    const std::size_t all = app_.count("vault-changed");
    fs::remove(root_ / marker);
    EXPECT_TRUE(probe_->wait_for("-" + marker));
    return all - watchers;  // without the marker's own events
  }

 private:
  // Filled by the watch callback and read by the waiting test, both under `mutex`. The wait tests
  // the set first, so a report that arrived earlier is not missed.
  struct Probe {
    std::mutex mutex;
    std::condition_variable seen_changed;
    std::set<std::string> seen;  // "+name" created, "-name" removed
    bool wait_for(const std::string& what) {
      std::unique_lock lock(mutex);
      return seen_changed.wait_for(lock, 5s, [&] { return seen.count(what) > 0; });
    }
  };

  void ensure_probe() {
    if (probe_) return;
    probe_ = std::make_shared<Probe>();
    // The callback holds its own share of the probe. `probe_` is destroyed before the base
    // fixture's state, and a late report must still find a live object.
    auto subscribed = state_.watch_hub().subscribe(root_, [probe = probe_](const WatchReport& r) {
      if (r.kind != WatchKind::Created && r.kind != WatchKind::Removed) return;
      std::lock_guard lock(probe->mutex);
      for (const auto& path : r.paths) {
        probe->seen.insert((r.kind == WatchKind::Created ? "+" : "-") + path.filename().string());
      }
      probe->seen_changed.notify_all();
    });
    // ASSERT_TRUE compiles only in a function returning void, so it can stand here but not in
    // `events_of`. It ends just this helper.
    ASSERT_TRUE(subscribed);
  }

  std::shared_ptr<Probe> probe_;
  int markers_ = 0;
};

// A rename counts twice, once for the old name and once for the new. Writing a new file counts
// once, as its content is a modification. The last step removes "b", "a" and "Job", hence 3.
TEST_F(WatcherTest, CreationsRemovalsAndRenamesAreReportedOnce) {
  EXPECT_EQ(events_of([&] { fs::create_directory(root_ / "Work"); }), 1u);
  EXPECT_EQ(events_of([&] { fs::rename(root_ / "Work", root_ / "Job"); }), 2u);
  EXPECT_EQ(events_of([&] { write_file(root_ / "Job" / "file.txt", "x"); }), 1u);
  EXPECT_EQ(events_of([&] { fs::remove(root_ / "Job" / "file.txt"); }), 1u);
  EXPECT_EQ(events_of([&] { fs::create_directories(root_ / "Job" / "a" / "b"); }), 2u);
  EXPECT_EQ(events_of([&] { fs::remove_all(root_ / "Job"); }), 3u);
}

TEST_F(WatcherTest, ANewSessionFolderIsReportedForTheFolderAndItsThreeFiles) {
  EXPECT_EQ(events_of([&] {
              ok("create_session_folder",
                 {{"portName", "COM3"}, {"baudRate", 9600}, {"parentRelPath", "Lab"}});
            }),
            5u);  // "Lab", the session folder, metadata.json, notes.md, comments.json
  const auto rel = ok("create_autolog_folder", {{"portName", "COM3"}, {"baudRate", 9600}});
  const fs::path folder = root_ / rel.get<std::string>();
  // Lets the reports of the new folder arrive before `events_of` clears the recorded events; late
  // ones would be counted against the rewrites.
  std::this_thread::sleep_for(200ms);
  // Rewriting notes or comments, and metadata renames, only change contents.
  EXPECT_EQ(events_of([&] {
              ok("write_notes", {{"relFolderPath", rel}, {"content", "# notes"}});
              ok("write_comments", {{"relFolderPath", rel}, {"comments", nlohmann::json::array()}});
            }),
            0u);
}

TEST_F(WatcherTest, LogsAndTheVaultsOwnFolderAreNeverReported) {
  fs::create_directories(root_ / "S");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(events_of([&] { write_file(root_ / "S" / "log.jsonl", "{}\n"); }), 0u);
  EXPECT_EQ(events_of([&] {
              std::ofstream log(root_ / "S" / "log.jsonl", std::ios::app);
              // Flushing after each line makes a hundred separate writes, which must all stay
              // silent.
              for (int i = 0; i < 100; ++i) log << "{\"data\":\"x\"}\n" << std::flush;
            }),
            0u);
  EXPECT_EQ(events_of([&] { fs::remove(root_ / "S" / "log.jsonl"); }), 0u);
  EXPECT_EQ(events_of([&] {
              ok("save_macro",
                 {{"entry", {{"id", "m"}, {"label", "l"}, {"payload", "p"}, {"mode", "text"}}}});
              insert_row("S", "s");
            }),
            0u);
  EXPECT_EQ(events_of([&] {
              // The watch filter is looser than the tree's exact-name rule: it also matches
              // ".lumadorix" inside a longer name, and it silences everything beneath such a
              // folder.
              fs::create_directories(root_ / "x.lumadorix.y" / "inner");
              write_file(root_ / "x.lumadorix.y" / "inner" / "f", "f");
            }),
            0u);
  EXPECT_EQ(events_of([&] { write_file(root_ / "S" / "notes.md", "changed"); }), 1u);  // created
  EXPECT_EQ(events_of([&] {
              std::ofstream notes(root_ / "S" / "notes.md", std::ios::app);
              notes << "more";
            }),
            0u);  // a modification
}

// SetUp opened the vault once already, so two more calls make three subscribers, and one change
// yields three events.
TEST_F(WatcherTest, EachInitVaultAddsOneSubscriberToOneSharedWatchSet) {
  open_vault();
  open_vault();
  EXPECT_EQ(events_of([&] { fs::create_directory(root_ / "Thrice"); }, 3), 3u);
  // A folder made after the watchers started is watched too.
  EXPECT_EQ(events_of([&] { write_file(root_ / "Thrice" / "f", "x"); }, 3), 3u);
}

TEST_F(WatcherTest, ManyInitVaultCallsDoNotUseUpTheSystemsWatches) {
  // Each init_vault with its own inotify instance would run into the per-user
  // instance limit (128 by default) long before this.
  for (int i = 0; i < 300; ++i) {
    auto answer = call("init_vault", {{"vaultPath", root_.string()}});
    ASSERT_TRUE(answer) << "call " << i << ": " << answer.error().text;
  }
  // SetUp's subscriber plus the 300 added above. The marker also causes 301 events, which
  // `events_of` subtracts.
  EXPECT_EQ(events_of([&] { fs::create_directory(root_ / "Many"); }, 301), 301u);
}

// Feeds reports straight to the handler, with no file system involved. A rename is judged by both
// ends: "rewrite" lands on an ordinary name but is silent because it comes from a temporary file,
// whereas "renamed to" has two ordinary names and emits. A report without paths emits as well.
TEST(VaultWatchHandlerTest, FiltersReportsByKindAndPath) {
  RecordingApp app;
  struct Case {
    std::string name;
    WatchReport report;
    bool emits;
  };
  // "Lumadorix" in this root has no leading dot and a capital letter, so it does not trip the
  // filter for the vault's own folder.
  const fs::path r = "/home/u/Lumadorix/Vault";
  const std::vector<Case> cases = {
      {"created", {false, WatchKind::Created, {r / "a"}, {}}, true},
      {"removed", {false, WatchKind::Removed, {r / "a"}, {}}, true},
      {"renamed from", {false, WatchKind::RenamedFrom, {r / "a"}, {}}, true},
      {"renamed to", {false, WatchKind::RenamedTo, {r / "b"}, r / "a"}, true},
      {"modified", {false, WatchKind::Modified, {r / "a"}, {}}, false},
      {"other", {false, WatchKind::Other, {r / "a"}, {}}, false},
      {"error", {true, WatchKind::Created, {r / "a"}, {}}, false},
      {"own folder", {false, WatchKind::Created, {r / ".lumadorix" / "macros.json"}, {}}, false},
      {"log", {false, WatchKind::Created, {r / "S" / "log.jsonl"}, {}}, false},
      {"log in other case", {false, WatchKind::Created, {r / "S" / "LOG.jsonl"}, {}}, true},
      {"no path", {false, WatchKind::Created, {}, {}}, true},
      {"temporary file",
       {false, WatchKind::Created, {r / "S" / ".notes.md.vellox-tmp-1"}, {}},
       false},
      {"rewrite",
       {false, WatchKind::RenamedTo, {r / "S" / "notes.md"}, r / "S" / ".notes.md.vellox-tmp-1"},
       false},
  };
  for (const auto& c : cases) {
    app.clear();
    vault_watch_handler(c.report, app);
    EXPECT_EQ(app.count("vault-changed"), c.emits ? 1u : 0u) << c.name;
  }
  vault_watch_handler({false, WatchKind::Created, {r / "x"}, {}}, app);
  EXPECT_EQ(app.events().back(), (std::pair<std::string, std::string>{"vault-changed", "null"}));
}

// The filter looks at the whole path, root included, so ".lumadorix-vault" silences everything in
// it.
TEST(WatchSetTest, ARootInsideTheOwnFolderNeverEmits) {
  TempDir dir;
  const fs::path root = dir.path() / ".lumadorix-vault";
  // Declared outside the block so that it outlives the state whose watchers were given it.
  RecordingApp app;
  {
    VaultState state;
    ASSERT_TRUE(init_vault(state, app, root.string()));
    fs::create_directory(root / "x");
    // An event that should not come offers nothing to wait for, so a fixed pause gives it time to
    // show up.
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_EQ(app.count("vault-changed"), 0u);
}

}  // namespace
}  // namespace vellox::vault::testing
