// The reader's log while data arrives back to back: lines held back for one
// larger write still reach the file whole, in order, before a sent line, and
// in the folder the recording names when they are written; the log a
// recording starts with is open before descriptors can run short.

#include "serial/session_log.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "serial/recording_lock.hpp"
#include "support/answer_within.hpp"
#include "support/fifo.hpp"
#include "tmpfs_mount.hpp"

namespace vellox::serial {
namespace {

namespace fs = std::filesystem;

class SessionLogTest : public ::testing::Test {
 protected:
  SessionLogTest() {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("vellox_session_log_" + std::to_string(random()));
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    slot_->folder = dir_ / "a";
  }
  ~SessionLogTest() override { fs::remove_all(dir_); }

  static std::string rx(int i) {
    return R"({"data":")" + std::to_string(i) + R"(","dir":"rx","hex":"3)" + std::to_string(i) +
           R"(","ts":)" + std::to_string(i) + "}\n";
  }

  std::string text_of(const std::string& folder) const {
    std::ifstream in(dir_ / folder / "log.jsonl", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  void send_line(std::string_view data) {
    std::lock_guard lock(slot_->mutex);
    ASSERT_TRUE(append_sent_line_locked(*slot_, data, "78", 9));
  }

  void set_folder(std::optional<fs::path> folder) {
    std::lock_guard lock(slot_->mutex);
    slot_->folder = std::move(folder);
  }

  fs::path dir_;
  std::shared_ptr<LogFolderSlot> slot_ = std::make_shared<LogFolderSlot>();
  ReceivedLog log_{slot_};
};

// While it lives, this process can open no further descriptor: its limit is
// lowered to the lowest free one.
class NoDescriptorLeft {
 public:
  NoDescriptorLeft() {
    ::getrlimit(RLIMIT_NOFILE, &before_);
    const int lowest_free = ::dup(STDERR_FILENO);
    ::close(lowest_free);
    const rlimit lowered{static_cast<rlim_t>(lowest_free), before_.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~NoDescriptorLeft() { ::setrlimit(RLIMIT_NOFILE, &before_); }
  NoDescriptorLeft(const NoDescriptorLeft&) = delete;
  NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

 private:
  rlimit before_{};
};

TEST_F(SessionLogTest, TheLogIsOpenedAsTheRecordingStartsSoThatNoLineWaitsForADescriptor) {
  {
    std::lock_guard lock(slot_->mutex);  // as starting or moving the recording does
    set_log_folder_locked(*slot_, dir_ / "b");
  }
  {
    const NoDescriptorLeft shortage;
    EXPECT_EQ(::dup(STDERR_FILENO), -1) << "a descriptor was left";
    EXPECT_TRUE(log_.append(rx(1), false));
  }
  EXPECT_EQ(text_of("b"), rx(1));
}

TEST_F(SessionLogTest, HeldLinesAreWrittenWholeAndInOrderWhenTheBurstEnds) {
  ASSERT_TRUE(log_.append(rx(1), true));
  ASSERT_TRUE(log_.append(rx(2), true));
  EXPECT_EQ(text_of("a"), "") << "held while more data waits";
  ASSERT_TRUE(log_.append(rx(3), false));
  EXPECT_EQ(text_of("a"), rx(1) + rx(2) + rx(3));

  ASSERT_TRUE(log_.append(rx(4), true));
  ASSERT_TRUE(log_.flush());
  EXPECT_EQ(text_of("a"), rx(1) + rx(2) + rx(3) + rx(4));
  ASSERT_TRUE(log_.flush());
  EXPECT_EQ(text_of("a"), rx(1) + rx(2) + rx(3) + rx(4)) << "nothing written twice";
}

TEST_F(SessionLogTest, HeldLinesGoOutOnceTheLimitIsReached) {
  const std::string line = rx(1);
  std::size_t appended = 0;
  while (appended < kHeldLinesLimit) {
    EXPECT_EQ(text_of("a").size(), 0u);
    ASSERT_TRUE(log_.append(line, true));
    appended += line.size();
  }
  EXPECT_EQ(text_of("a").size(), appended);
}

TEST_F(SessionLogTest, ASentLineFollowsTheHeldReceivedLines) {
  ASSERT_TRUE(log_.append(rx(1), true));
  send_line("x");
  ASSERT_TRUE(log_.append(rx(2), false));
  EXPECT_EQ(text_of("a"), rx(1) + R"({"data":"x","dir":"tx","hex":"78","ts":9})" + "\n" + rx(2));
}

TEST_F(SessionLogTest, HeldLinesFollowTheRecordingToItsNewFolderOrAreWrittenBeforeItStops) {
  ASSERT_TRUE(log_.append(rx(1), false));
  ASSERT_TRUE(log_.append(rx(2), true));
  set_folder(dir_ / "b");  // as a rename of the recording moves it, after carrying the file
  ASSERT_TRUE(log_.flush());
  EXPECT_EQ(text_of("a"), rx(1));
  EXPECT_EQ(text_of("b"), rx(2));

  ASSERT_TRUE(log_.append(rx(3), true));
  {
    std::lock_guard lock(slot_->mutex);  // as stopping the recording does
    write_held_lines_locked(*slot_);
    slot_->folder.reset();
  }
  ASSERT_TRUE(log_.flush());
  set_folder(dir_ / "b");
  ASSERT_TRUE(log_.append(rx(4), false));
  EXPECT_EQ(text_of("b"), rx(2) + rx(3) + rx(4)) << "a line held when recording stopped is kept";
}

TEST_F(SessionLogTest, FailedWritesAreToldOnceAndTheRecordingWritesAgainWhenItCan) {
  ASSERT_TRUE(log_.append(rx(1), true));
  fs::remove_all(dir_ / "a");
  const auto flushed = log_.flush();
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error, "No such file or directory");
  {
    std::lock_guard lock(slot_->mutex);
    EXPECT_EQ(slot_->folder, dir_ / "a") << "the recording goes on";
    EXPECT_TRUE(slot_->held_lines.empty()) << "what could not be written is let go";
  }
  EXPECT_TRUE(log_.append(rx(2), false)) << "told once while the writes fail";
  {
    std::lock_guard lock(slot_->mutex);
    EXPECT_TRUE(append_sent_line_locked(*slot_, "x", "78", 9)) << "a sent line as well";
  }
  EXPECT_FALSE(fs::exists(dir_ / "a")) << "nothing makes the folder again";

  fs::create_directories(dir_ / "a");
  EXPECT_EQ(log_.append(rx(3), false).kind, LogNews::Kind::Resumed) << "the end of the run is told";
  EXPECT_EQ(text_of("a"), rx(3));
  EXPECT_EQ(log_.append(rx(4), false).kind, LogNews::Kind::Nothing) << "and told once";

  // After writes worked again, the next failure starts a new run and is told, whoever meets it,
  // and so is its end.
  fs::remove_all(dir_ / "a");
  std::lock_guard lock(slot_->mutex);
  const auto sent = append_sent_line_locked(*slot_, "x", "78", 9);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error, "No such file or directory");
  fs::create_directories(dir_ / "a");
  EXPECT_EQ(append_sent_line_locked(*slot_, "y", "79", 9).kind, LogNews::Kind::Resumed);
}

TEST_F(SessionLogTest, HeldLinesCutShortByAFullDiskKeepTheWholeLinesThatFit) {
  const auto disk = dir_ / "disk";
  testing::TmpfsMount mount(disk, "size=64k");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::ofstream(disk / "filler", std::ios::binary) << std::string(56 * 1024, 'f');
  set_folder(disk);

  std::string held;
  for (int i = 0; i < 400; ++i) {  // about 16 KB, twice the space left
    ASSERT_TRUE(log_.append(rx(i), true));
    held += rx(i);
  }
  const auto flushed = log_.flush();
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error, "No space left on device");

  std::ifstream in(disk / "log.jsonl", std::ios::binary);
  const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(kept.empty()) << "the lines that fit are kept";
  EXPECT_EQ(kept.back(), '\n');
  EXPECT_EQ(held.substr(0, kept.size()), kept) << "whole lines, in order";
}

// What may stand where the log belongs: a link (to a file outside, to nothing
// yet, or in place of the folder since the recording started) or a FIFO.
// Neither the received nor the sent lines are ever written through it, no
// file is created through it, and nothing waits on it: the write fails and
// the user is told.
TEST_F(SessionLogTest, ALogThatIsNoRegularFileIsNeitherWrittenThroughNorWaitedOn) {
  const fs::path log = dir_ / "a" / "log.jsonl";
  const fs::path outside = dir_ / "outside";
  struct Case {
    std::string name;
    std::function<void()> make;
    std::string error;
  };
  const std::string link_error = "Too many levels of symbolic links";
  const std::vector<Case> cases = {
      {"a link to a file outside", [&] { fs::create_symlink(outside / "kept", log); }, link_error},
      {"a link that leads nowhere", [&] { fs::create_symlink(outside / "new", log); }, link_error},
      {"the folder swapped for a link",
       [&] {
         fs::rename(dir_ / "a", dir_ / "a moved");
         fs::create_directory_symlink(outside, dir_ / "a");
       },
       link_error},
      {"a FIFO", [&] { vellox::testing::make_fifo(log); }, "Not a regular file"},
  };
  // More than a pipe holds, so that a write into a FIFO would wait for a reader.
  const std::string burst(kHeldLinesLimit, 'x');
  for (const bool sent : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(sent ? "sent line, " : "received lines, ") + c.name);
      for (const auto& folder : {dir_ / "a", dir_ / "a moved", outside}) fs::remove_all(folder);
      fs::create_directories(dir_ / "a");
      fs::create_directories(outside);
      std::ofstream(outside / "kept") << "kept\n";
      c.make();
      {
        std::lock_guard lock(slot_->mutex);
        slot_->failing = false;
      }
      ReceivedLog received(slot_);
      const LogNews written = vellox::testing::answer_within(
          [&] {
            if (!sent) return received.append(burst + "\n", false);
            std::lock_guard lock(slot_->mutex);
            slot_->held_lines = burst + "\n";  // received lines go out ahead of the sent one
            return append_sent_line_locked(*slot_, "x", "78", 9);
          },
          [&] { vellox::testing::wake_fifo(log); });
      EXPECT_EQ(written.kind, LogNews::Kind::Failed);
      EXPECT_EQ(written.error, c.error);
      std::ifstream in(outside / "kept");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
      EXPECT_FALSE(fs::exists(outside / "new"));
      EXPECT_FALSE(fs::exists(outside / "log.jsonl"));
    }
  }
}

}  // namespace
}  // namespace vellox::serial
