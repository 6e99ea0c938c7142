// Each opening of a port is one session every window can tell apart: it goes
// on through a reset and a reconnect, ends with a close or a loss, and the
// sessions a page reads come in the order they were opened, with the folder
// each recorded into last.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "records/timestamp.hpp"
#include "serial/port_commands.hpp"
#include "serial/reconnect_task.hpp"
#include "serial/session_list.hpp"
#include "session_fixture.hpp"
#include "vault/session_logging.hpp"

namespace vellox::serial {
namespace {

using testing::FakeLister;
using testing::kSettings;
using testing::SessionTest;
using testing::usb_port;

// Ports here are pseudo-terminals made by the fixture, and lister_ decides what the program sees
// as plugged in. A test follows a port by two values: its key, the path it was first opened at,
// and the opening id that open_heard hands back.
class SessionOpeningsTest : public SessionTest {
 protected:
  // Opens `path` under the same key through open_port; answers the opening it was told of.
  Opening open_heard(const std::string& path) {
    std::vector<SessionListItem> heard;
    const auto opened = open_port(app_, state_, *lister_, path, kSettings, std::nullopt, nullptr,
                                  [&](const SessionListItem& item) { heard.push_back(item); });
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().text);
    EXPECT_EQ(heard.size(), 1u);
    // The checks above are EXPECT because gtest's ASSERT macros return without a value, which a
    // function with a result cannot do. This exit keeps heard[0] from being read on an empty
    // vector.
    if (heard.empty()) return {};
    EXPECT_EQ(heard[0].session_key, path);
    EXPECT_EQ(heard[0].status, SessionStatus::Connected);
    return heard[0].opening;
  }

  // Gives a reference into `items`, so a caller that passes a temporary list must copy the result
  // within the same statement, as `const auto stopped = item_of(...)` does. A missing key throws,
  // which gtest reports as a failure of the test.
  const SessionListItem& item_of(const std::vector<SessionListItem>& items,
                                 const std::string& key) {
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const SessionListItem& i) { return i.session_key == key; });
    if (it == items.end()) throw std::runtime_error("no session " + key);
    return *it;
  }

  // The "session-closed" payloads so far, parsed.
  std::vector<nlohmann::json> ends() const {
    // Reads the whole history each time, so the count grows over a test and back() is the newest
    // end.
    std::vector<nlohmann::json> out;
    for (const auto& payload : app_.payloads("session-closed")) {
      out.push_back(nlohmann::json::parse(payload));
    }
    return out;
  }

  std::shared_ptr<FakeLister> lister_ = std::make_shared<FakeLister>();
};

// Two pseudo-terminals play one USB device that leaves at one path and returns at another. The
// session stays listed under lost.path(), so `key` still finds it after the device has moved to
// back.path().
TEST_F(SessionOpeningsTest, AnOpeningGoesOnThroughResetAndReconnectAndEndsWithItsClose) {
  auto& lost = make_pty();
  auto& back = make_pty();
  const std::string key = lost.path();
  lister_->set({usb_port(key)});
  // Taken before the open, with a second reading after it, to bracket opened_at. Both bounds are
  // inclusive because all three readings can fall in the same millisecond.
  const uint64_t before = records::now_unix_millis();
  const Opening first = open_heard(key);
  EXPECT_GE(first.opened_at, before);
  EXPECT_LE(first.opened_at, records::now_unix_millis());

  // Recording stopped: the folder it went into is kept as its last.
  ASSERT_TRUE(vault::start_logging(state_, dir_, key, ""));
  ASSERT_TRUE(stop_logging(state_, key));
  const auto stopped = item_of(session_list(state_), key);
  EXPECT_EQ(stopped.log_folder, std::nullopt);
  EXPECT_EQ(stopped.last_log_folder, dir_);

  // A reset gives the port a session with a new id. The old one is kept here to show that the
  // session id changes while the opening id does not.
  const uint64_t session_before_reset = session_of(state_, key)->id;
  ASSERT_TRUE(reset_port(app_, state_, key));
  EXPECT_NE(session_of(state_, key)->id, session_before_reset);
  const auto reset = item_of(session_list(state_), key);
  EXPECT_EQ(reset.opening.id, first.id);
  EXPECT_EQ(reset.opening.opened_at, first.opened_at);
  EXPECT_EQ(reset.last_log_folder, dir_) << "a reset keeps the folder to resume";

  // Emptied before the device goes, so the port is not listed while it waits.
  lister_->set({});
  lost.release_slave();
  lost.close_master();
  // The loss is noticed asynchronously, so the list is read only once the event is out.
  ASSERT_EQ(app_.wait_for("serial-disconnected", 1).size(), 1u);
  const auto waiting = item_of(session_list(state_), key);
  EXPECT_EQ(waiting.status, SessionStatus::Waiting);
  EXPECT_EQ(waiting.opening.id, first.id);
  EXPECT_EQ(waiting.last_log_folder, dir_);
  lister_->set({usb_port(back.path())});
  // Run by hand, so the port comes back exactly here: the pass finds the device at its new path
  // and takes up the waiting session.
  run_reconnect_pass(app_, state_, *lister_);
  const auto reconnected = item_of(session_list(state_), key);
  EXPECT_EQ(reconnected.status, SessionStatus::Connected);
  EXPECT_EQ(reconnected.opening.id, first.id);
  EXPECT_EQ(reconnected.opening.opened_at, first.opened_at);
  EXPECT_EQ(reconnected.last_log_folder, dir_);
  EXPECT_TRUE(ends().empty()) << "a reset and a reconnect end nothing";

  const auto closed = close_port(state_, key);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->id, first.id);

  // Opened again, it is another opening.
  lister_->set({ListedPort{back.path(), UnknownPort{}}});
  const Opening again = open_heard(back.path());
  // Ids must grow strictly, while the times may be equal when both openings fall in one
  // millisecond.
  EXPECT_GT(again.id, first.id);
  EXPECT_GE(again.opened_at, first.opened_at);
  EXPECT_EQ(item_of(session_list(state_), back.path()).last_log_folder, std::nullopt);
}

TEST_F(SessionOpeningsTest, ClosingALostPortThatWaitsEndsItsOpening) {
  auto& pty = make_pty();
  const std::string key = pty.path();
  lister_->set({usb_port(key)});
  const Opening opening = open_heard(key);
  lister_->set({});
  pty.release_slave();
  pty.close_master();
  ASSERT_EQ(app_.wait_for("serial-disconnected", 1).size(), 1u);
  // The port is waiting and no longer connected, yet closing it by its key must still find it and
  // return its opening.
  const auto closed = close_port(state_, key);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->id, opening.id);
  EXPECT_TRUE(ends().empty()) << "waiting is not an end";
}

TEST_F(SessionOpeningsTest, ThePagesReadTheSessionsInTheOrderTheyWereOpened) {
  std::vector<std::string> keys;
  for (int i = 0; i < 4; ++i) keys.push_back(make_pty().path());
  for (const auto& key : keys) open_heard(key);
  // The second one is lost and waits: it keeps its place.
  {
    // Fetched before the erase, because the parked entry below is built from its id, folder and
    // opening.
    auto second = session_of(state_, keys[1]);
    // Both locks are held to the end of the block, so a thread that takes them cannot find the
    // port missing from both places halfway through the move.
    std::lock_guard sessions_lock(state_.port_sessions->mutex);
    state_.port_sessions->sessions.erase(keys[1]);
    std::lock_guard parked_lock(state_.disconnected_ports->mutex);
    state_.disconnected_ports->ports.push_back({keys[1], kSettings, UsbDeviceId{1, 2, "S"},
                                                second->id, second->log_folder, second->opening});
  }
  std::vector<std::string> listed;
  for (const auto& item : session_list(state_)) listed.push_back(item.session_key);
  // One comparison covers order, count and duplicates: the port at index 1 now comes from the
  // parked list and must still stand second, not after the three open ones.
  EXPECT_EQ(listed, keys);
}

TEST_F(SessionOpeningsTest, ASecondOpenOfAPortThisProgramHoldsSaysItIsAlreadyOpenHere) {
  auto& pty = make_pty();
  const std::string key = pty.path();
  const Opening opening = open_heard(key);
  const auto again = open_port(app_, state_, *lister_, key, kSettings);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text, "Session " + key + " is already open");
  EXPECT_EQ(session_of(state_, key)->opening.id, opening.id) << "the open session is untouched";
  // Data from the device side must still reach the page, which shows that the refused open left
  // the first session reading.
  pty.write(std::string("still here"));
  EXPECT_EQ(app_.wait_for("serial-data", 1).size(), 1u);
}

TEST_F(SessionOpeningsTest, AnOpeningLostForGoodIsAnnouncedAfterItsError) {
  // Lost: the device of a port without USB identity goes away.
  auto& gone = make_pty();
  const Opening lost = open_heard(gone.path());
  gone.release_slave();
  gone.close_master();
  ASSERT_EQ(app_.wait_for("session-closed", 1).size(), 1u);
  const auto all = app_.events();
  const auto at = [&](const char* name) {
    return std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == name; });
  };
  // find_if gives end() for an event that never came, so a missing serial-error fails this
  // comparison too.
  EXPECT_LT(at("serial-error"), at("session-closed")) << "the error is told first";
  EXPECT_EQ(ends().back(),
            (nlohmann::json{{"openingId", lost.id}, {"port", gone.path()}, {"reason", "lost"}}));

  // A reset that cannot open the device again ends the opening too.
  auto& pty = make_pty();
  // The link gives the port a path that can vanish while the pseudo-terminal stays, so the reset
  // fails on opening the path and not on a lost device.
  const auto link = dir_ / "port-link";
  std::filesystem::create_symlink(pty.path(), link);
  const Opening reset = open_heard(link.string());
  std::filesystem::remove(link);
  ASSERT_FALSE(reset_port(app_, state_, link.string()));
  // Two, because the first port's end is still among the recorded events; back() below is the one
  // from the reset.
  ASSERT_EQ(ends().size(), 2u);
  EXPECT_EQ(ends().back(),
            (nlohmann::json{{"openingId", reset.id}, {"port", link.string()}, {"reason", "lost"}}));
}

}  // namespace
}  // namespace vellox::serial
