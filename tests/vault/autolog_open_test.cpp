// Opening a port with an automatic recording: the device first, then the
// recording's folder, marked as live from the start; a port that cannot be
// opened leaves nothing in the vault, whatever another program sees meanwhile.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/unique_fd.hpp"
#include "recorder_process.hpp"
#include "recording_fixture.hpp"
#include "serial/open_session.hpp"
#include "serial/recording_lock.hpp"
#include "support/eventually.hpp"
#include "vault/live_recordings.hpp"

namespace vellox::vault::testing {
namespace {

// The names made in `folder` (created or moved in) while `act` runs.
std::vector<std::string> made_during(const fs::path& folder, const std::function<void()>& act) {
  UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  EXPECT_GE(::inotify_add_watch(watch.get(), folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  act();
  std::vector<std::string> made;
  alignas(inotify_event) std::array<char, 4096> buffer{};
  for (ssize_t n; (n = ::read(watch.get(), buffer.data(), buffer.size())) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      if (event->len > 0) made.emplace_back(event->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return made;
}

std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class AutologOpenTest : public RecordingTest {
 protected:
  // The relFolderPath of the last "recording-changed" for `port`.
  nlohmann::json last_announced(const std::string& port) {
    nlohmann::json place;
    for (const auto& payload : app_.payloads("recording-changed")) {
      auto event = nlohmann::json::parse(payload);
      if (event["port"] == port) place = event["relFolderPath"];
    }
    return place;
  }
};

TEST_F(AutologOpenTest, APortThatCannotBeOpenedLeavesNoFolderInTheVault) {
  PtyPair held;
  Recorder other_program(root_, held.path());
  const std::string others = other_program.first_line();
  ASSERT_EQ(others.rfind("Auto Log/", 0), 0u) << "the other program said: " << others;
  const auto before = entries_of(root_ / "Auto Log");

  struct Case {
    std::string name;
    std::string port;
    std::string refusal;
  };
  const std::vector<Case> cases{
      {"held by another program", held.path(),
       "Device or resource busy: another program, or another instance of Vellox, holds " +
           held.path()},
      {"missing", "/dev/vellox-missing-port", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string refusal;
    // Throughout the open's attempts, nothing appears in "Auto Log" for another program to see.
    const auto made = made_during(root_ / "Auto Log", [&] {
      refusal = fails("open_port_with_autolog", open_port_args(c.port));
    });
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_TRUE(made.empty()) << made.front();
    EXPECT_EQ(entries_of(root_ / "Auto Log"), before);
    EXPECT_TRUE(app_.events("recording-changed").empty());
  }
}

TEST_F(AutologOpenTest, RecordsFromTheFirstByteIntoANewFolderMarkedAsLive) {
  PtyPair pty;
  pty.write(std::string("waiting in the device\n"));
  const auto rel = ok("open_port_with_autolog", open_port_args(pty.path()));
  opened_.push_back(pty.path());
  ASSERT_TRUE(rel.is_string());
  const std::string folder = rel.get<std::string>();
  EXPECT_EQ(folder.rfind("Auto Log/", 0), 0u) << folder;
  EXPECT_TRUE(serial::recording_lock_held(root_ / folder));
  EXPECT_TRUE(fs::exists(root_ / folder / "metadata.json"));
  EXPECT_EQ(last_announced(pty.path()), folder);
  EXPECT_EQ(fails("discard_autolog", {{"relPath", folder}}), kCannotDiscardLive);

  pty.write(std::string("after the answer\n"));
  std::string logged;
  EXPECT_TRUE(vellox::testing::eventually([&] {
    logged = received_bytes(ok("read_log", {{"relFolderPath", folder}}));
    return logged.size() >= 39;
  }));
  EXPECT_EQ(logged, "waiting in the device\nafter the answer\n");
}

// What another program's scan of "Auto Log" finds while a port opens with its new recording: a
// folder that holds metadata.json (a recording to list, and perhaps discard) is marked as live at
// every look, from the first on.
TEST_F(AutologOpenTest, AnotherProgramsScanNeverFindsTheNewRecordingUnmarked) {
  PtyPair pty;
  std::atomic<bool> opened{false};
  std::thread opening([&] {
    EXPECT_TRUE(ok("open_port_with_autolog", open_port_args(pty.path())).is_string());
    opened = true;
  });
  std::vector<std::string> unmarked;
  std::size_t looks_at_a_recording = 0;
  // Looked at over and over while the open runs, then once more after it answered.
  for (bool last = false; !last;) {
    last = opened.load();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_ / "Auto Log", ec)) {
      if (!fs::exists(entry.path() / "metadata.json")) continue;
      ++looks_at_a_recording;
      if (!serial::recording_lock_held(entry.path())) {
        unmarked.push_back(entry.path().filename().string());
      }
    }
  }
  opening.join();
  opened_.push_back(pty.path());
  EXPECT_GE(looks_at_a_recording, 1u);
  EXPECT_TRUE(unmarked.empty()) << unmarked.front();
}

// Every window hears the port opened with its new recording, and an open of it from another window
// is refused at once as already open here, making no second folder.
TEST_F(AutologOpenTest, AnnouncesTheOpeningWithItsRecordingAndRefusesASecondOneMakingNothing) {
  PtyPair pty;
  const std::string folder = ok("open_port_with_autolog", open_port_args(pty.path()));
  opened_.push_back(pty.path());
  const auto heard = app_.payloads("session-opened");
  ASSERT_EQ(heard.size(), 1u);
  const auto opened = nlohmann::json::parse(heard[0]);
  EXPECT_EQ(opened.at("portName"), pty.path());
  EXPECT_EQ(opened.at("relFolderPath"), folder);
  EXPECT_EQ(opened.at("lastRelFolderPath"), folder);
  EXPECT_EQ(opened.at("openingId"), ok("get_open_sessions")[0].at("openingId"));

  const auto before = entries_of(root_ / "Auto Log");
  std::string refusal;
  const auto made = made_during(root_ / "Auto Log", [&] {
    refusal = fails("open_port_with_autolog", open_port_args(pty.path()));
  });
  EXPECT_EQ(refusal, "Session " + pty.path() + " is already open");
  EXPECT_TRUE(made.empty()) << made.front();
  EXPECT_EQ(entries_of(root_ / "Auto Log"), before);
  EXPECT_EQ(app_.payloads("session-opened").size(), 1u);
  EXPECT_TRUE(serial::recording_lock_held(root_ / folder)) << "the open session still records";
}

TEST_F(AutologOpenTest, APortWhoseFolderCannotBeMadeOpensUnrecorded) {
  fs::remove_all(root_ / "Auto Log");
  write_file(root_ / "Auto Log", "a file where the folder would be");
  PtyPair pty;
  EXPECT_EQ(ok("open_port_with_autolog", open_port_args(pty.path())), nullptr);
  opened_.push_back(pty.path());
  EXPECT_EQ(serial::open_port_names(app_state_), std::vector<std::string>{pty.path()});
  EXPECT_EQ(last_announced(pty.path()), nullptr);
}

}  // namespace
}  // namespace vellox::vault::testing
