#include "serial/reconnect_task.hpp"
#include "vault/session_logging.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "serial/port_commands.hpp"
#include "serial/recording_lock.hpp"
#include "session_fixture.hpp"

namespace vellox::serial {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::FakeLister;
using testing::kSettings;
using testing::SessionTest;
using testing::usb_port;

class ReconnectTaskTest : public SessionTest {
 protected:
  // Opens `pty` as a USB port through open_port and loses it.
  void open_and_lose(testing::PtyPair& pty) {
    lister_->set({usb_port(pty.path())});
    ASSERT_TRUE(open_port(app_, state_, *lister_, pty.path(), kSettings));
    ASSERT_TRUE(vault::start_logging(state_, dir_, pty.path(), ""));
    pty.write(std::string("one"));
    app_.wait_for("serial-data", 1);
    lister_->set({});
    pty.release_slave();
    pty.close_master();
    ASSERT_EQ(app_.wait_for("serial-disconnected", 1).size(), 1u);
  }

  std::shared_ptr<FakeLister> lister_ = std::make_shared<FakeLister>();
};

TEST_F(ReconnectTaskTest, ReopensALostUsbPortUnderItsOldKeyWhenItComesBackUnderAnotherName) {
  auto& lost = make_pty();
  auto& back = make_pty();
  const std::string key = lost.path();
  start_hotplug_reconnect_task(app_, state_, [lister = lister_] { return lister; });
  open_and_lose(lost);
  ASSERT_TRUE(set_baud_rate(state_, key, 9600).has_error());  // not open while parked
  EXPECT_TRUE(recording_lock_held(dir_)) << "a waiting port keeps its recording marked";

  // Parked and not listed: it stays parked, pass after pass.
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(parked().size(), 1u);
  EXPECT_TRUE(app_.events("serial-reconnected").empty());

  lister_->set({ListedPort{"/dev/ttyS0", UnknownPort{}}, usb_port(back.path())});
  auto reconnected = app_.wait_for("serial-reconnected", 1);
  ASSERT_EQ(reconnected.size(), 1u);
  EXPECT_EQ(reconnected[0].payload,
            nlohmann::json({{"port", back.path()}, {"session_key", key}}).dump());
  EXPECT_EQ(open_port_names(state_), std::vector<std::string>{key});
  EXPECT_TRUE(parked().empty());

  // Data flows under the old key, and the recording goes on in the same log.
  back.write(std::string("two"));
  auto data = app_.wait_for("serial-data", 2);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(data[1].payload).at("port"), key);
  ASSERT_TRUE(send_data(app_, state_, key, "out"));
  EXPECT_EQ(back.read(3), (std::vector<uint8_t>{'o', 'u', 't'}));
  auto lines = log_lines(dir_);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(lines[1]).at("data"), "two");

  // A reset reopens the device the session uses, not the vanished name of its key.
  ASSERT_TRUE(reset_port(app_, state_, key));
  back.write(std::string("three"));
  EXPECT_EQ(app_.wait_for("serial-data", 3).size(), 3u);
  EXPECT_EQ(log_lines(dir_).size(), 4u);
  EXPECT_TRUE(recording_lock_held(dir_));

  ASSERT_TRUE(close_port(state_, key));
  EXPECT_FALSE(recording_lock_held(dir_));
  EXPECT_TRUE(app_.events("serial-error").empty());
}

TEST_F(ReconnectTaskTest, DoesNotReopenAPortClosedWhileThePassRuns) {
  auto& lost = make_pty();
  auto& back = make_pty();
  const std::string key = lost.path();
  open_and_lose(lost);

  lister_->set({usb_port(back.path())});
  // The user closes the waiting session after the pass took its copy of the list.
  lister_->on_list([&] { ASSERT_TRUE(close_port(state_, key)); });
  run_reconnect_pass(app_, state_, *lister_);

  EXPECT_TRUE(open_port_names(state_).empty());
  EXPECT_TRUE(parked().empty());
  EXPECT_FALSE(recording_lock_held(dir_)) << "a closed waiting port lets go of its recording";
  EXPECT_TRUE(app_.events("serial-reconnected").empty());
  back.release_slave();
  EXPECT_TRUE(back.device_released());
}

TEST_F(ReconnectTaskTest, LeavesAPortParkedWhileItsDeviceCannotBeOpened) {
  auto& lost = make_pty();
  open_and_lose(lost);
  // Not listed: skipped without a word.
  ::testing::internal::CaptureStderr();
  run_reconnect_pass(app_, state_, *lister_);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(parked().size(), 1u);

  // Listed under a name that cannot be opened: one failed attempt and one diagnostic line.
  lister_->set({usb_port("/dev/vellox-gone")});
  ::testing::internal::CaptureStderr();
  run_reconnect_pass(app_, state_, *lister_);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[hotplug] reconnect failed for " + lost.path() + ": No such file or directory\n");
  EXPECT_EQ(parked().size(), 1u);
  EXPECT_TRUE(open_port_names(state_).empty());
  EXPECT_TRUE(app_.events("serial-reconnected").empty());

  // Another identity (the serial number differs in case) is not this device.
  auto& other = make_pty();
  lister_->set({usb_port(other.path(), "sn1")});
  run_reconnect_pass(app_, state_, *lister_);
  EXPECT_EQ(parked().size(), 1u);
  EXPECT_TRUE(open_port_names(state_).empty());
}

}  // namespace
}  // namespace vellox::serial
