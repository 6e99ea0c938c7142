// save_autolog: copying, naming and removing the recording, and the hand-over
// of an open session's recording while data keeps arriving.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "port_args.hpp"
#include "serial/port_commands.hpp"
#include "serial/reconnect_task.hpp"
#include "serial/recording_lock.hpp"
#include "serial/session_fixture.hpp"
#include "support/eventually.hpp"
#include "vault_fixture.hpp"

namespace vellox::vault::testing {
namespace {

using namespace std::chrono_literals;

class SaveAutologTest : public VaultTest {
 protected:
  void SetUp() override { open_vault(); }
  void TearDown() override {
    for (const auto& port : opened_) (void)call("close_port", {{"portName", port}});
  }
  std::string record(const std::string& port) {
    return ok("create_autolog_folder", {{"portName", port}, {"baudRate", 9600}});
  }
  // The received bytes of the recording at `rel` once they reach `size`, or as they are after 5 s.
  std::string logged_bytes(const std::string& rel, std::size_t size) {
    std::string logged;
    vellox::testing::eventually([&] {
      logged = received_bytes(ok("read_log", {{"relFolderPath", rel}}));
      return logged.size() >= size;
    });
    return logged;
  }
  // Where every window was last told, and where a page that starts now is told, `port` records.
  std::pair<nlohmann::json, nlohmann::json> told_places(const std::string& port) {
    nlohmann::json last_event;
    for (const auto& payload : app_.payloads("recording-changed")) {
      auto event = nlohmann::json::parse(payload);
      if (event["port"] == port) last_event = event["relFolderPath"];
    }
    nlohmann::json listed;
    for (const auto& session : ok("get_open_sessions")) {
      if (session["portName"] == port) listed = session["relFolderPath"];
    }
    return {last_event, listed};
  }
  std::vector<std::string> opened_;
};

TEST_F(SaveAutologTest, CopiesRenamesAndRemovesForAPortThatIsNotOpen) {
  const std::string rel = record("COM3");
  write_file(root_ / rel / "log.jsonl",
             "{\"data\":\"a\",\"dir\":\"rx\",\"hex\":\"61\",\"ts\":1}\n");
  write_file(root_ / rel / "notes.md", "# kept");
  EXPECT_EQ(ok("save_autolog", {{"portName", "COM3"}, {"oldRelPath", rel}, {"newName", "Run: 1"}}),
            "Inbox/Run- 1");
  EXPECT_FALSE(fs::exists(root_ / rel));
  const fs::path saved = root_ / "Inbox" / "Run- 1";
  EXPECT_EQ(read_file(saved / "notes.md"), "# kept");
  EXPECT_EQ(read_file(saved / "comments.json"), "[]");
  EXPECT_EQ(read_file(saved / "log.jsonl"),
            "{\"data\":\"a\",\"dir\":\"rx\",\"hex\":\"61\",\"ts\":1}\n");
  const std::string meta = read_file(saved / "metadata.json");
  EXPECT_EQ(meta.rfind("{\n  \"baudRate\": 9600,", 0), 0u) << meta;  // sorted keys now
  EXPECT_NE(meta.find("\n  \"name\": \"Run: 1\",\n"), std::string::npos);
  EXPECT_NE(meta.find("\"stopBits\": 1\n}"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(meta).size(), 12u);

  const std::string again = record("COM3");
  EXPECT_EQ(
      ok("save_autolog", {{"portName", "COM3"}, {"oldRelPath", again}, {"newName", "Run: 1"}}),
      "Inbox/Run- 1 2");
  EXPECT_TRUE(session_rows().empty());
}

TEST_F(SaveAutologTest, RefusalsAndAMissingOldFolder) {
  EXPECT_EQ(fails("save_autolog", {{"portName", "p"}, {"oldRelPath", "Inbox/x"}, {"newName", "n"}}),
            "Can only save from Auto Log");
  EXPECT_EQ(
      fails("save_autolog", {{"portName", "p"}, {"oldRelPath", "Auto Log/"}, {"newName", "n"}}),
      "Can only save from Auto Log");
  EXPECT_EQ(
      fails("save_autolog", {{"portName", "p"}, {"oldRelPath", "Auto Log/../x"}, {"newName", "n"}}),
      "Invalid path");
  EXPECT_EQ(
      fails("save_autolog", {{"portName", "p"}, {"oldRelPath", "Auto Log/x"}, {"newName", "."}}),
      "Invalid path");
  EXPECT_FALSE(fs::exists(root_ / "Inbox"));
  EXPECT_EQ(
      fails("save_autolog", {{"portName", "p"}, {"oldRelPath", "Auto Log/gone"}, {"newName", "n"}}),
      "No such file or directory");
  EXPECT_FALSE(fs::exists(root_ / "Inbox" / "n"));  // no folder without its recording is made
}

TEST_F(SaveAutologTest, WhatWasNotCarriedOverStaysInTheOldFolder) {
  const std::string rel = record("COM3");
  write_file(root_ / rel / "someone else's" / "file", "keep me");
  ok("save_autolog", {{"portName", "COM3"}, {"oldRelPath", rel}, {"newName", "n"}});
  EXPECT_EQ(read_file(root_ / rel / "someone else's" / "file"), "keep me");
  EXPECT_FALSE(fs::exists(root_ / rel / "metadata.json"));
  EXPECT_TRUE(fs::exists(root_ / "Inbox" / "n" / "metadata.json"));
}

TEST_F(SaveAutologTest, NoLineIsLostWhileDataKeepsArriving) {
  PtyPair pty;
  ASSERT_FALSE(pty.path().empty());
  ok("open_port", open_port_args(pty.path()));
  opened_.push_back(pty.path());
  const std::string rel = record(pty.path());
  ok("start_logging", {{"portName", pty.path()}, {"relFolderPath", rel}});

  std::atomic<bool> stop{false};
  std::string written;
  std::thread writer([&] {
    for (int i = 0; !stop.load(); ++i) {
      const std::string line = fmt::format("sample {:06d} value={}\r\n", i, i * 7 % 1000);
      pty.write(line);
      written += line;
      if (i % 16 == 0) std::this_thread::sleep_for(1ms);
    }
  });
  std::this_thread::sleep_for(300ms);
  const auto saved =
      ok("save_autolog", {{"portName", pty.path()}, {"oldRelPath", rel}, {"newName", "Kept run"}});
  std::this_thread::sleep_for(300ms);
  stop = true;
  writer.join();
  ASSERT_EQ(saved, "Inbox/Kept run");
  EXPECT_FALSE(fs::exists(root_ / rel));

  // Wait until the reader has logged everything, then compare every byte.
  std::string logged;
  for (int still = 0; logged.size() < written.size() && still < 50;) {
    std::this_thread::sleep_for(20ms);
    const auto before = logged.size();
    logged = received_bytes(ok("read_log", {{"relFolderPath", "Inbox/Kept run"}}));
    still = logged.size() == before ? still + 1 : 0;  // give up once it stops growing
  }
  EXPECT_GT(written.size(), 10000u);
  EXPECT_EQ(logged.size(), written.size());
  EXPECT_TRUE(logged == written) << "the saved log differs from what the port received";
}

// A reset and a save of one recording, each held at its step while the other runs whole: the
// reset with its session off the map and its device not yet reopened, the save with the files
// copied and the recording not yet switched. Either way every line ends in the saved folder, once,
// and every window is told that folder.
TEST_F(SaveAutologTest, AResetAndASaveOfOneRecordingInEitherOrderLoseNoLine) {
  enum class First { ResetHeld, SaveHeld };
  for (const First first : {First::ResetHeld, First::SaveHeld}) {
    SCOPED_TRACE(first == First::ResetHeld ? "the save runs while the reset waits to reopen"
                                           : "the reset runs while the save waits to switch");
    PtyPair pty;
    const std::string key = pty.path();
    const std::string rel = record(key);
    auto args = open_port_args(key);
    args["relFolderPath"] = rel;
    ok("open_port", args);
    opened_.push_back(key);
    pty.write(std::string("before both\n"));
    ASSERT_EQ(logged_bytes(rel, 12), "before both\n");
    auto& holds = *app_state_.step_holds;
    const auto save = [&] {
      return ok("save_autolog", {{"portName", key}, {"oldRelPath", rel}, {"newName", "Kept"}});
    };
    const auto reset = [&] { EXPECT_EQ(ok("reset_port", {{"portName", key}}), nullptr); };

    std::string expected = "before both\n";
    nlohmann::json saved;
    if (first == First::ResetHeld) {
      holds.hold(serial::Step::ResetReopens);
      std::thread resetting(reset);
      ASSERT_TRUE(holds.wait_until_held(serial::Step::ResetReopens, 10s));
      saved = save();
      holds.release(serial::Step::ResetReopens);
      resetting.join();
    } else {
      holds.hold(serial::Step::SaveSwitches);
      std::thread saving([&] { saved = save(); });
      ASSERT_TRUE(holds.wait_until_held(serial::Step::SaveSwitches, 10s));
      reset();
      // The reopened session goes on in the folder being copied; the save carries this over.
      pty.write(std::string("after the reset\n"));
      expected += "after the reset\n";
      EXPECT_EQ(logged_bytes(rel, expected.size()), expected);
      holds.release(serial::Step::SaveSwitches);
      saving.join();
    }
    ASSERT_EQ(saved, "Inbox/Kept");

    pty.write(std::string("after both\n"));
    expected += "after both\n";
    EXPECT_EQ(logged_bytes("Inbox/Kept", expected.size()), expected);
    EXPECT_FALSE(fs::exists(root_ / rel));
    EXPECT_TRUE(fs::exists(root_ / "Inbox/Kept/metadata.json"));
    EXPECT_TRUE(serial::recording_lock_held(root_ / "Inbox/Kept"));
    EXPECT_EQ(told_places(key),
              std::make_pair(nlohmann::json("Inbox/Kept"), nlohmann::json("Inbox/Kept")));

    ok("close_port", {{"portName", key}});
    opened_.clear();
    fs::remove_all(root_ / "Inbox/Kept");
  }
}

// A lost USB port that comes back and a save of its recording, in either order: the save runs
// between the reconnect pass's copy of the waiting ports and its reopening of the device, or the
// port comes back while the save waits to switch.
TEST_F(SaveAutologTest, ALostPortThatComesBackWhileItsRecordingIsSavedGoesOnInTheSavedFolder) {
  using serial::testing::usb_port;
  enum class First { ReconnectHeld, SaveHeld };
  for (const First first : {First::ReconnectHeld, First::SaveHeld}) {
    SCOPED_TRACE(first == First::ReconnectHeld ? "the save runs inside the reconnect pass"
                                               : "the port comes back while the save waits");
    PtyPair lost;
    PtyPair back;
    const std::string key = lost.path();
    const std::string rel = record(key);
    serial::testing::FakeLister lister;
    lister.set({usb_port(key)});
    ASSERT_TRUE(
        serial::open_port(app_, app_state_, lister, key, serial::testing::kSettings, root_ / rel));
    lost.write(std::string("before the loss\n"));
    ASSERT_EQ(logged_bytes(rel, 16), "before the loss\n");
    lister.set({});
    lost.release_slave();
    lost.close_master();
    ASSERT_TRUE(vellox::testing::eventually([&] {
      std::lock_guard lock(app_state_.disconnected_ports->mutex);
      return app_state_.disconnected_ports->ports.size() == 1;
    }));

    lister.set({usb_port(back.path())});
    const auto save = [&] {
      return ok("save_autolog", {{"portName", key}, {"oldRelPath", rel}, {"newName", "Kept"}});
    };
    std::string expected = "before the loss\n";
    nlohmann::json saved;
    if (first == First::ReconnectHeld) {
      // The pass took its copy of the waiting ports; the save runs before it reopens the device.
      lister.on_list([&] {
        if (saved.is_null()) saved = save();
      });
      serial::run_reconnect_pass(app_, app_state_, lister);
    } else {
      auto& holds = *app_state_.step_holds;
      holds.hold(serial::Step::SaveSwitches);
      std::thread saving([&] { saved = save(); });
      ASSERT_TRUE(holds.wait_until_held(serial::Step::SaveSwitches, 10s));
      serial::run_reconnect_pass(app_, app_state_, lister);
      back.write(std::string("after it came back\n"));
      expected += "after it came back\n";
      EXPECT_EQ(logged_bytes(rel, expected.size()), expected);
      holds.release(serial::Step::SaveSwitches);
      saving.join();
    }
    ASSERT_EQ(saved, "Inbox/Kept");
    ASSERT_EQ(serial::open_port_names(app_state_), std::vector<std::string>{key});

    back.write(std::string("after both\n"));
    expected += "after both\n";
    EXPECT_EQ(logged_bytes("Inbox/Kept", expected.size()), expected);
    EXPECT_FALSE(fs::exists(root_ / rel));
    EXPECT_TRUE(fs::exists(root_ / "Inbox/Kept/metadata.json"));
    EXPECT_TRUE(serial::recording_lock_held(root_ / "Inbox/Kept"));
    EXPECT_EQ(told_places(key),
              std::make_pair(nlohmann::json("Inbox/Kept"), nlohmann::json("Inbox/Kept")));
    ASSERT_TRUE(serial::close_port(app_state_, key));
    fs::remove_all(root_ / "Inbox/Kept");
  }
}

}  // namespace
}  // namespace vellox::vault::testing
