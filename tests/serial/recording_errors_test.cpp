// A recording whose log cannot be written for a while (a full disk, a deleted
// folder) loses only what could not be written: it goes on, tells the user
// once while the writes fail, keeps a log of whole lines, writes again as
// soon as it can and tells the user that too.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "serial/port_commands.hpp"
#include "session_fixture.hpp"
#include "tmpfs_mount.hpp"
#include "vault/session_logging.hpp"

namespace vellox::serial {
namespace {

using testing::PtyPair;
using testing::SessionTest;
using testing::TmpfsMount;

class RecordingErrorsTest : public SessionTest {
 protected:
  // Sends plain ASCII `text` and waits until the reader has handled all of it.
  void send_through(PtyPair& pty, const std::string& text) {
    sent_ += text.size();
    pty.write(text);
    ASSERT_TRUE(testing::eventually([&] {
      std::size_t received = 0;
      for (const auto& payload : app_.payloads("serial-data")) {
        received += nlohmann::json::parse(payload).at("data").get<std::string>().size();
      }
      return received >= sent_;
    }));
  }

  // Sends `text` through the port and takes it off the other side, so the device never stalls.
  void send_out(PtyPair& pty, const std::string& text) {
    ASSERT_TRUE(send_data(app_, state_, "P", text));
    EXPECT_EQ(pty.read(text.size()).size(), text.size());
  }

  // Every line of the log as JSON; a line that is not whole fails the test.
  std::vector<nlohmann::json> parsed_log(const std::filesystem::path& folder) {
    std::ifstream in(folder / "log.jsonl", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "the log ends inside a line";
    std::vector<nlohmann::json> lines;
    for (const auto& line : log_lines(folder)) {
      if (line.empty()) continue;
      auto parsed = nlohmann::json::parse(line, nullptr, false);
      EXPECT_FALSE(parsed.is_discarded()) << "not a whole line: " << line.substr(0, 80);
      if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
    }
    return lines;
  }

  bool logging(const std::string& key) {
    std::lock_guard lock(state_.port_sessions->mutex);
    auto& slot = *state_.port_sessions->sessions.at(key)->log_folder;
    std::lock_guard folder_lock(slot.mutex);
    return slot.folder.has_value();
  }

  std::size_t sent_ = 0;
};

TEST_F(RecordingErrorsTest, AFullDiskLosesOnlyWhatDidNotFitAndTheRecordingGoesOn) {
  const auto disk = dir_ / "disk";
  TmpfsMount mount(disk, "size=64k");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::ofstream(disk / "filler", std::ios::binary) << std::string(24 * 1024, 'f');

  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", "disk"));
  const std::string block(1500, 'x');  // a line of about 6 KB
  for (int i = 0; i < 40 && app_.count("recording-error") == 0; ++i) send_through(pty, block);
  ASSERT_EQ(app_.payloads("recording-error"),
            std::vector<std::string>{R"({"error":"No space left on device","port":"P"})"});
  EXPECT_TRUE(logging("P")) << "the recording goes on";
  const std::size_t kept = parsed_log(disk).size();
  EXPECT_GT(kept, 0u);

  // Received and sent lines that do not fit are lost, and the user is not told again.
  send_through(pty, block);
  send_out(pty, std::string(6000, 's'));
  send_through(pty, block);
  EXPECT_EQ(app_.count("recording-error"), 1u) << "told once while the writes fail";
  EXPECT_EQ(app_.count("recording-resumed"), 0u);
  EXPECT_EQ(parsed_log(disk).size(), kept);

  // Room again: the next lines are written without anything from the user.
  std::filesystem::remove(disk / "filler");
  send_through(pty, "after");
  send_out(pty, "sent after");
  auto lines = parsed_log(disk);
  ASSERT_EQ(lines.size(), kept + 2);
  EXPECT_EQ(lines[kept].at("data"), "after");
  EXPECT_EQ(lines[kept + 1].at("data"), "sent after");
  EXPECT_EQ(lines[kept + 1].at("dir"), "tx");
  EXPECT_EQ(app_.count("recording-error"), 1u);
  EXPECT_EQ(app_.payloads("recording-resumed"), std::vector<std::string>{R"({"port":"P"})"})
      << "the first line written again ends the run, once";

  // A later run of failures is told again, also when a sent line meets it first, and so is its end,
  // also when a sent line is the first to be written again.
  std::ofstream(disk / "filler", std::ios::binary) << std::string(60 * 1024, 'f');
  send_out(pty, std::string(8000, 's'));
  EXPECT_EQ(app_.count("recording-error"), 2u);
  send_through(pty, block);
  EXPECT_EQ(app_.count("recording-error"), 2u);
  EXPECT_EQ(app_.count("recording-resumed"), 1u);
  std::filesystem::remove(disk / "filler");
  send_out(pty, "sent once there is room");
  // The reader may have written its held lines first and be telling it now.
  ASSERT_TRUE(testing::eventually([&] { return app_.count("recording-resumed") == 2u; }));
  send_through(pty, "after");
  EXPECT_EQ(app_.count("recording-resumed"), 2u);
}

TEST_F(RecordingErrorsTest, AFolderDeletedUnderARecordingIsReportedOnceAndWrittenAgainWhenBack) {
  const auto folder = dir_ / "run";
  std::filesystem::create_directory(folder);
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", "run"));
  send_through(pty, "a");
  std::filesystem::remove_all(folder);
  send_through(pty, "b");
  ASSERT_TRUE(send_data(app_, state_, "P", "sent"));
  send_through(pty, "c");
  EXPECT_EQ(app_.payloads("recording-error"),
            std::vector<std::string>{R"({"error":"No such file or directory","port":"P"})"});
  EXPECT_TRUE(logging("P"));
  EXPECT_EQ(app_.count("serial-data"), 3u) << "the data still reaches the user";
  EXPECT_FALSE(std::filesystem::exists(folder)) << "nothing recreated it";

  std::filesystem::create_directory(folder);
  send_through(pty, "d");
  const auto lines = parsed_log(folder);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].at("data"), "d");
  EXPECT_EQ(app_.payloads("recording-resumed"), std::vector<std::string>{R"({"port":"P"})"});
}

TEST_F(RecordingErrorsTest, ALogLeftCutByACrashGoesOnWithAWholeLine) {
  const auto folder = dir_ / "run";
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "log.jsonl", std::ios::binary)
      << R"({"data":"a","dir":"rx","hex":"61","ts":1})"
      << "\n"
      << R"({"data":"b","di)";
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", "run"));
  send_through(pty, "c");
  ASSERT_TRUE(send_data(app_, state_, "P", "d"));
  const auto lines = log_lines(folder);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], R"({"data":"b","di)");
  EXPECT_EQ(nlohmann::json::parse(lines[2]).at("data"), "c");
  EXPECT_EQ(nlohmann::json::parse(lines[3]).at("data"), "d");
  EXPECT_EQ(app_.count("recording-error"), 0u);
  EXPECT_EQ(app_.count("recording-resumed"), 0u) << "nothing to resume from";
}

}  // namespace
}  // namespace vellox::serial
