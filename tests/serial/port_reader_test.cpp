#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <vector>

#include "records/base64_text.hpp"
#include "records/hex_text.hpp"
#include "records/timestamp.hpp"
#include "serial/port_commands.hpp"
#include "serial/port_reader.hpp"
#include "session_fixture.hpp"
#include "support/eventually.hpp"
#include "vault/session_logging.hpp"

namespace vellox::serial {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::SessionTest;
using vellox::testing::eventually;

class PortReaderTest : public SessionTest {};

uint64_t ts_of(const std::string& json) {
  return nlohmann::json::parse(json).at("ts").get<uint64_t>();
}

// Each write is read as a chunk of its own: the next write waits for the previous payload.
TEST_F(PortReaderTest, TurnsEachChunkIntoOnePayloadAndOneLogLine) {
  struct Chunk {
    std::vector<uint8_t> bytes;
    std::string data_json;  // the `data` value as written in JSON
    std::string hex;
  };
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
  };
  const Case cases[] = {
      {"line with CR LF", {{{0x68, 0x69, 0x0D, 0x0A}, R"("hi\r\n")", "68 69 0D 0A"}}},
      {"invalid byte", {{{0xFF}, "\"\xEF\xBF\xBD\"", "FF"}}},
      {"character split over two reads",
       {{{0xC3}, "\"\xEF\xBF\xBD\"", "C3"}, {{0xA9}, "\"\xEF\xBF\xBD\"", "A9"}}},
      {"character in one read", {{{0xC3, 0xA9}, "\"\xC3\xA9\"", "C3 A9"}}},
      {"control characters",
       {{{0x00, 0x1B, 0x7F, 0x22, 0x5C}, "\"\\u0000\\u001b\x7F\\\"\\\\\"", "00 1B 7F 22 5C"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& pty = make_pty();
    const std::string key = pty.path();
    ASSERT_TRUE(open(pty.path(), key));
    ASSERT_TRUE(vault::start_logging(state_, dir_, key, ""));
    std::filesystem::remove(dir_ / "log.jsonl");
    const std::size_t before = app_.events("serial-data").size();
    const uint64_t earliest = records::now_unix_millis();

    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      pty.write(c.chunks[i].bytes);
      auto events = app_.wait_for("serial-data", before + i + 1);
      ASSERT_EQ(events.size(), before + i + 1);
    }
    auto events = app_.events("serial-data");
    auto lines = log_lines(dir_);
    ASSERT_EQ(lines.size(), c.chunks.size());
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      EXPECT_TRUE(events[before + i].display_data) << "a window could never drop it";
      const auto& payload = events[before + i].payload;
      const uint64_t ts = ts_of(payload);
      EXPECT_GE(ts, earliest);
      EXPECT_LE(ts, records::now_unix_millis());
      // The session's numbering follows the time stamp; chunks of one session take seq in turn.
      const auto parsed = nlohmann::json::parse(payload);
      const auto seq = parsed.at("seq").get<uint64_t>();
      if (i > 0) {
        const auto previous = nlohmann::json::parse(events[before + i - 1].payload);
        EXPECT_EQ(seq, previous.at("seq").get<uint64_t>() + 1);
      }
      const std::string marks =
          fmt::format(R"(,"line":{},"recording":{},"seq":{})", parsed.at("line").get<uint64_t>(),
                      parsed.at("recording").get<uint64_t>(), seq);
      EXPECT_EQ(payload, fmt::format(R"({{"port":"{}","data":{},"hex":"{}","ts":{}{}}})", key,
                                     c.chunks[i].data_json, c.chunks[i].hex, ts, marks));
      EXPECT_EQ(lines[i], fmt::format(R"({{"data":{},"dir":"rx","hex":"{}","ts":{}}})",
                                      c.chunks[i].data_json, c.chunks[i].hex, ts));
      // Our own pages take the same chunk as its bytes, and a window that drops it can say what it
      // missed.
      const auto& data = events[before + i].data;
      EXPECT_EQ(data.payload_json, payload);
      EXPECT_EQ(data.bytes_json, fmt::format(R"({{"port":"{}","base64":"{}","ts":{}{}}})", key,
                                             records::base64_text(c.chunks[i].bytes), ts, marks));
      EXPECT_EQ(data.port, key);
      EXPECT_EQ(data.bytes, c.chunks[i].bytes.size());
      EXPECT_EQ(data.ts, ts);
    }
    ASSERT_TRUE(close_port(state_, key));
  }
}

TEST_F(PortReaderTest, CopiesChunksToTheBroadcastOnlyWhileSomeoneListens) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  pty.write(std::string("before"));
  app_.wait_for("serial-data", 1);

  auto receiver = state_.serial_broadcast->subscribe();
  pty.write(std::string("after"));
  auto events = app_.wait_for("serial-data", 2);
  ASSERT_EQ(events.size(), 2u);
  // The copy follows the event: the one of "before" may still have been on its way.
  std::vector<records::SerialDataPayload> copies;
  ASSERT_TRUE(eventually([&] {
    auto received = receiver.try_recv();
    if (std::holds_alternative<records::SerialDataPayload>(received)) {
      copies.push_back(std::get<records::SerialDataPayload>(received));
    }
    return !copies.empty() && copies.back().data == "after";
  }));
  ASSERT_LE(copies.size(), 2u);
  if (copies.size() == 2) {
    EXPECT_EQ(copies[0].data, "before");
  }
  const auto& copy = copies.back();
  EXPECT_EQ(copy.port, "P");
  EXPECT_EQ(copy.data, "after");
  EXPECT_EQ(copy.hex, "61 66 74 65 72");
  EXPECT_EQ(copy.ts, ts_of(events[1].payload));
  EXPECT_TRUE(std::holds_alternative<core::BroadcastChannel<records::SerialDataPayload>::Empty>(
      receiver.try_recv()));
}

TEST_F(PortReaderTest, OpensTheLogFileWhenTheRecordingStartsAndAppendsAfterARestart) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  const auto folder = dir_ / "later";
  // A folder that is not there yet cannot be recorded into.
  EXPECT_EQ(vault::start_logging(state_, dir_, "P", "later").error().text,
            "No such file or directory");
  pty.write(std::string("a"));
  app_.wait_for("serial-data", 1);
  EXPECT_FALSE(std::filesystem::exists(folder));

  std::filesystem::create_directory(folder);
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", "later"));
  EXPECT_TRUE(std::filesystem::exists(folder / "log.jsonl")) << "opened as the recording starts";
  pty.write(std::string("b"));
  app_.wait_for("serial-data", 2);
  ASSERT_TRUE(stop_logging(state_, "P"));
  pty.write(std::string("c"));
  app_.wait_for("serial-data", 3);
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", "later"));
  pty.write(std::string("d"));
  app_.wait_for("serial-data", 4);

  auto lines = log_lines(folder);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0]).at("data"), "b");
  EXPECT_EQ(nlohmann::json::parse(lines[1]).at("data"), "d");
}

// A chunk large enough to have its line held back (a terminal seldom hands
// out a full buffer) still reaches the log as soon as the port falls quiet,
// with the session left open.
TEST_F(PortReaderTest, ALargeChunkThenQuietIsLoggedWhileTheSessionStaysOpen) {
  for (const std::size_t size : {kReadChunkBytes / 2, kReadChunkBytes - 1}) {
    SCOPED_TRACE(size);
    auto& pty = make_pty();
    const std::string key = pty.path();
    ASSERT_TRUE(open(pty.path(), key));
    ASSERT_TRUE(vault::start_logging(state_, dir_, key, ""));
    std::filesystem::remove(dir_ / "log.jsonl");
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
    pty.write(bytes);

    std::string joined_hex;
    EXPECT_TRUE(eventually([&] {
      joined_hex.clear();
      for (const auto& line : log_lines(dir_)) {
        // The reader may still be writing the last line.
        const auto entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_discarded()) return false;
        if (!joined_hex.empty()) joined_hex += ' ';
        joined_hex += entry.at("hex").get<std::string>();
      }
      return joined_hex.size() == size * 3 - 1;
    }));
    EXPECT_EQ(joined_hex, records::hex_text(bytes));
    ASSERT_TRUE(close_port(state_, key));
  }
}

// Full chunks in a row have their lines written together: the log still holds
// one whole line per event, with every byte, once the data stops.
TEST_F(PortReaderTest, ABurstOfFullChunksIsLoggedWholeOnceTheDataStops) {
  std::mt19937 random(5);
  std::vector<uint8_t> bytes(256 * 1024);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", ""));
  pty.write(bytes);

  std::string joined_hex;
  ASSERT_TRUE(eventually([&] {
    joined_hex.clear();
    for (const auto& payload : app_.payloads("serial-data")) {
      if (!joined_hex.empty()) joined_hex += ' ';
      joined_hex += nlohmann::json::parse(payload).at("hex").get<std::string>();
    }
    return joined_hex.size() == bytes.size() * 3 - 1;
  }));
  EXPECT_EQ(joined_hex, records::hex_text(bytes));
  const auto payloads = app_.payloads("serial-data");
  ASSERT_TRUE(eventually([&] { return log_lines(dir_).size() == payloads.size(); }));
  const auto lines = log_lines(dir_);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = nlohmann::json::parse(lines[i]);
    const auto payload = nlohmann::json::parse(payloads[i]);
    ASSERT_EQ(line.at("hex"), payload.at("hex")) << "line " << i;
    ASSERT_EQ(line.at("data"), payload.at("data")) << "line " << i;
    ASSERT_EQ(line.at("ts"), payload.at("ts")) << "line " << i;
  }
}

TEST_F(PortReaderTest, LossOfAPortWithoutUsbIdentityIsOneConnectionLostAndNothingParked) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  pty.release_slave();
  pty.close_master();
  auto errors = app_.wait_for("serial-error", 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].payload, R"({"error":"Connection lost","port":"P"})");
  EXPECT_TRUE(open_port_names(state_).empty());
  EXPECT_TRUE(parked().empty());
  // The loop must end, not spin on the hang-up: no second report follows.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(app_.events("serial-error").size(), 1u);
  EXPECT_TRUE(app_.events("serial-disconnected").empty());
}

TEST_F(PortReaderTest, LossOfAUsbPortParksItWithItsSettingsIdentityAndRecording) {
  auto& pty = make_pty();
  const UsbDeviceId id{0x0403, 0x6001, "SN1"};
  const PortSettings settings{9600, 7, "even", 2, "none"};
  ASSERT_TRUE(open(pty.path(), "P", settings, id));
  ASSERT_TRUE(set_baud_rate(state_, "P", 57600));
  std::filesystem::create_directory(dir_ / "rec");
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", "rec"));
  pty.release_slave();
  pty.close_master();

  auto lost = app_.wait_for("serial-disconnected", 1);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].payload, R"({"session_key":"P"})");
  auto waiting = parked();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].session_key, "P");
  EXPECT_EQ(waiting[0].settings, (PortSettings{57600, 7, "even", 2, "none"}));
  EXPECT_EQ(waiting[0].usb_id, id);
  EXPECT_EQ(waiting[0].recording->folder, dir_ / "rec");
  EXPECT_TRUE(open_port_names(state_).empty());
  EXPECT_TRUE(app_.events("serial-error").empty());
}

TEST_F(PortReaderTest, AReadFailureAfterCloseAnnouncesNothing) {
  auto& usb = make_pty();
  auto& plain = make_pty();
  ASSERT_TRUE(open(usb.path(), "U", testing::kSettings, UsbDeviceId{1, 2, "S"}));
  ASSERT_TRUE(open(plain.path(), "N"));
  for (auto* pty : {&usb, &plain}) {
    ASSERT_TRUE(close_port(state_, pty == &usb ? "U" : "N"));
    pty->release_slave();
    pty->close_master();
  }
  std::this_thread::sleep_for(250ms);
  EXPECT_TRUE(app_.events("serial-error").empty());
  EXPECT_TRUE(app_.events("serial-disconnected").empty());
  EXPECT_TRUE(parked().empty());
}

// The reader of a closed session may still be inside its last read when the
// same key is opened again; its failure must not end the new session.
TEST_F(PortReaderTest, ALateReaderLeavesTheNextSessionUnderItsKeyAlone) {
  auto& first = make_pty();
  auto& second = make_pty();
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    auto& old_pty = round % 2 == 0 ? first : second;
    auto& new_pty = round % 2 == 0 ? second : first;
    if (round == 0) {
      ASSERT_TRUE(open(old_pty.path(), "P"));
    }
    ASSERT_TRUE(close_port(state_, "P"));
    ASSERT_TRUE(open(new_pty.path(), "P"));
    // The old device vanishes while its reader may still be waiting on it.
    old_pty.release_slave();
    old_pty.close_master();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(open_port_names(state_), std::vector<std::string>{"P"});
    EXPECT_TRUE(app_.events("serial-error").empty());
    new_pty.write(std::string("x"));
    ASSERT_EQ(app_.wait_for("serial-data", static_cast<std::size_t>(round + 1)).size(),
              static_cast<std::size_t>(round + 1));
    // A fresh pair takes the place of the vanished one for the next round.
    old_pty = testing::PtyPair();
  }
}

}  // namespace
}  // namespace vellox::serial
