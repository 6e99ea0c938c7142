// One numbering of a session's chunks, received and sent, shared by its
// recording and every window: the events carry each chunk's number and the
// recording's number of its first line, those numbers are the ones the log
// holds, and a window that missed chunks gets exactly those it asks for.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "records/session_history.hpp"
#include "serial/chunk_stream.hpp"
#include "serial/port_commands.hpp"
#include "serial/recording_lock.hpp"
#include "serial/session_events.hpp"
#include "session_fixture.hpp"
#include "support/eventually.hpp"

namespace vellox::serial {
namespace {

using testing::SessionTest;
namespace fs = std::filesystem;

std::span<const uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

ChunkMark add(ChunkStream& stream, ChunkDirection direction, std::string_view text, bool recorded) {
  ChunkMark told;
  stream.add(direction, bytes_of(text), direction == ChunkDirection::Sent ? text : "", 1, recorded,
             [&](const ChunkMark& mark) { told = mark; });
  return told;
}

TEST(ChunkStreamTest, NumbersReceivedAndSentChunksInOneSequenceAndCountsTheRecordingsLines) {
  ChunkStream stream;
  const auto rec = ChunkDirection::Received;
  const auto sent = ChunkDirection::Sent;
  struct Step {
    ChunkDirection direction;
    std::string_view text;
    bool recorded;
    std::optional<uint64_t> line;  // the recording's number of its first line
  };
  // As the page lays a log out: a sent record is a line, received text splits at line feeds.
  const std::vector<Step> steps{
      {rec, "a\nb\nhal", true, 0},  // completes lines 0 and 1
      {sent, "PING\r\n", true, 2},  // its own line
      {rec, "f\n", true, 3},        // completes "half" after the sent line
      {rec, "gone\n", false, std::nullopt},
      {sent, "X", false, std::nullopt},
      {rec, "back\n", true, 4},  // numbers go on where the recording stopped
  };
  uint64_t first = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const ChunkMark mark = add(stream, steps[i].direction, steps[i].text, steps[i].recorded);
    if (i == 0) first = mark.seq;
    EXPECT_EQ(mark.seq, first + i);
    EXPECT_EQ(mark.line, steps[i].line);
  }
  ChunkStream reopened;
  EXPECT_GT(add(reopened, rec, "x", false).seq, first + steps.size() - 1)
      << "a new session's numbers never repeat an earlier one's";
}

class ChunkPlaceTest : public ::testing::Test {
 protected:
  ChunkPlaceTest()
      : dir_(fs::temp_directory_path() / ("vellox_places_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    // Two sent lines and three received ones, one record not a record at all.
    std::ofstream(dir_ / "b" / "log.jsonl") << R"({"data":"x\ny\n","dir":"rx","hex":"","ts":1})"
                                            << "\n"
                                            << R"({"data":"GO\r\n","dir":"tx","hex":"","ts":2})"
                                            << "\n"
                                            << "not json\n"
                                            << R"({"data":"AT","dir":"tx","ts":3})"
                                            << "\n"
                                            << R"({"data":"z\n","ts":4})";
  }
  ~ChunkPlaceTest() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ChunkPlaceTest, ARecordingPlaceSetsWhichLogTheNumbersCountIn) {
  EXPECT_EQ(count_recorded_lines(dir_ / "b"), 5u);
  EXPECT_EQ(count_recorded_lines(dir_ / "missing"), 0u);

  ChunkStream stream;
  stream.follow_place(dir_ / "a", ChunkStream::Place::Set);
  const uint64_t first = stream.recording();
  EXPECT_EQ(add(stream, ChunkDirection::Received, "1\n2\n", true).line, 0u);

  stream.follow_place(std::nullopt, ChunkStream::Place::Set);  // stopped
  stream.follow_place(dir_ / "a", ChunkStream::Place::Set);    // resumed into the same log
  EXPECT_EQ(stream.recording(), first);
  EXPECT_EQ(add(stream, ChunkDirection::Sent, "go", true).line, 2u);

  stream.follow_place(dir_ / "moved", ChunkStream::Place::Moved);  // an Auto Log save
  EXPECT_EQ(stream.recording(), first);
  EXPECT_EQ(add(stream, ChunkDirection::Received, "3\n", true).line, 3u);

  stream.follow_place(dir_ / "b", ChunkStream::Place::Set);  // another log, with lines of its own
  EXPECT_NE(stream.recording(), first);
  const ChunkMark in_b = add(stream, ChunkDirection::Received, "c\n", true);
  EXPECT_EQ(in_b.line, 5u);
  EXPECT_EQ(in_b.recording, stream.recording());
}

TEST(ChunkHistoryTest, AnswersTheChunksAfterANumberAndTheLineStartBeforeTheOldestKept) {
  ChunkStream stream;
  const uint64_t first = add(stream, ChunkDirection::Received, "ab\ncd", false).seq;
  add(stream, ChunkDirection::Sent, "GO\n", false);
  add(stream, ChunkDirection::Received, "e\n", false);

  const auto all = stream.since(0);
  EXPECT_EQ(all.first_seq, first);
  EXPECT_EQ(all.next_seq, first + 3);
  ASSERT_EQ(all.chunks.size(), 3u);
  EXPECT_TRUE(all.chunks[1].sent);
  EXPECT_EQ(all.chunks[1].text, "GO\n");
  EXPECT_TRUE(all.line_start.empty());

  const auto after = stream.since(first + 1);
  ASSERT_EQ(after.chunks.size(), 1u);
  EXPECT_EQ(after.chunks[0].mark.seq, first + 2);

  // The oldest chunks go past the bound; the unfinished line they began is kept for the next.
  const std::string big(kHistoryBytes / 2, 'z');
  add(stream, ChunkDirection::Received, "tail", false);
  add(stream, ChunkDirection::Received, big, false);
  add(stream, ChunkDirection::Received, big, false);
  const auto trimmed = stream.since(0);
  EXPECT_GT(trimmed.first_seq, first + 3);
  EXPECT_EQ(std::string(trimmed.line_start.begin(), trimmed.line_start.begin() + 4), "tail");
}

class ChunkNumberingTest : public SessionTest {};

// A live session: what the reader and the sends tell every window agrees
// with the log they wrote, chunk by chunk and line by line.
TEST_F(ChunkNumberingTest, EventsCarryTheNumbersTheRecordingHolds) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), pty.path()));
  const auto folder = dir_ / "rec";
  fs::create_directories(folder);
  ASSERT_TRUE(start_logging(state_, pty.path(), folder));

  pty.write("one\ntw");
  ASSERT_TRUE(app_.wait_for_events(kSerialData, 1));
  ASSERT_TRUE(send_data(app_, state_, pty.path(), "PING\r\n"));
  pty.write("o\n");
  ASSERT_TRUE(vellox::testing::eventually([&] {
    const auto data = app_.payloads(kSerialData);
    return !data.empty() &&
           nlohmann::json::parse(data.back())["data"].get<std::string>().ends_with("o\n");
  }));

  std::vector<nlohmann::json> told;
  for (const auto& [name, payload] : app_.events()) {
    if (name == kSerialData || name == kSerialSent) told.push_back(nlohmann::json::parse(payload));
  }
  ASSERT_GE(told.size(), 3u);
  for (std::size_t i = 1; i < told.size(); ++i) {
    EXPECT_EQ(told[i]["seq"].get<uint64_t>(), told[i - 1]["seq"].get<uint64_t>() + 1) << i;
  }
  // The sent line is told with the recording's number it has in the log: after "one", before "two".
  const auto sent = app_.payloads(kSerialSent);
  ASSERT_EQ(sent.size(), 1u);
  const auto sent_json = nlohmann::json::parse(sent[0]);
  EXPECT_EQ(sent_json["data"], "PING\r\n");
  EXPECT_EQ(sent_json["line"], 1);
  EXPECT_EQ(told.back()["line"], 2) << "\"two\" is the recording's line 2";
  EXPECT_EQ(count_recorded_lines(folder), 3u);

  // A window that missed everything after the first chunk asks for it.
  auto missed = session_history(state_, pty.path(), told.front()["seq"].get<uint64_t>());
  ASSERT_TRUE(missed);
  ASSERT_EQ(missed->chunks.size(), told.size() - 1);
  EXPECT_TRUE(missed->chunks.front().sent);
  EXPECT_EQ(missed->recorded_lines, 3u);
  EXPECT_FALSE(session_history(state_, "nope", 0));
}

}  // namespace
}  // namespace vellox::serial
