// save_autolog: copying, naming and removing the recording, and the hand-over
// of an open session's recording while data keeps arriving.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "port_args.hpp"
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

}  // namespace
}  // namespace vellox::vault::testing
