/*
 * Drives the port commands directly, over pseudo-terminals whose other end the test reads and
 * writes as the device would. An open puts a session under a key in the shared state; sends,
 * recording changes, baud rate changes and resets then find it by that key, and a close removes
 * it. The tests check what reaches the wire, what is recorded in log.jsonl and which error text
 * comes back. Others look at who still holds the device after a close, a failed open or a break,
 * and at which locks a recording change may hold while it waits.
 */
#include "serial/port_commands.hpp"
#include "vault/session_logging.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <nlohmann/json.hpp>

#include <future>

#include "serial/port_custom_baud.hpp"
#include "session_fixture.hpp"
#include "support/waiting_port.hpp"
#include "tmpfs_mount.hpp"

namespace vellox::serial {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::FakeLister;
using testing::kSettings;
using testing::SessionTest;

class PortCommandsTest : public SessionTest {
 protected:
  // Throws if the key is not open. A reset puts a new session under the same key, so look it up
  // again afterwards instead of keeping the reference.
  PortSession& session(const std::string& key) { return *state_.port_sessions->sessions.at(key); }
};

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The WebSocket server's write, waited for.
Result<> write_port_and_wait(const SerialState& state, const std::string& key,
                             std::string_view text) {
  // The callback shares ownership of the promise and so can set the result from any thread. This
  // function keeps a share too, so if the callback never ran, the wait at the end would never
  // return.
  auto written = std::make_shared<std::promise<Result<>>>();
  auto outcome = written->get_future();
  write_port(state, key, bytes_of(text), [written](Result<> r) { written->set_value(r); });
  return outcome.get();
}

TEST_F(PortCommandsTest, SendsReachThePeerAndLogOneTxLineEach) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  // Sent before recording starts, so it reaches the device but must leave no line in the log.
  ASSERT_TRUE(send_data(app_, state_, "P", "not logged"));
  EXPECT_EQ(pty.read(10), bytes_of("not logged"));
  // An empty relative path records into the vault folder itself, which is where the lines are read
  // from below.
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", ""));

  struct Case {
    const char* name;
    std::function<Result<>()> send;
    std::vector<uint8_t> on_wire;
    // The expected text stops right at the ts value, which changes with each run; the loop
    // compares the start of the line and then parses ts separately.
    std::string line;  // without its ts
  };
  const Case cases[] = {
      {"text with CR LF",
       [&] { return send_data(app_, state_, "P", "A\r\n"); },
       {0x41, 0x0D, 0x0A},
       R"({"data":"A\r\n","dir":"tx","hex":"41 0D 0A","ts":)"},
      {"text in UTF-8",
       [&] { return send_data(app_, state_, "P", "\xC3\xA9"); },
       {0xC3, 0xA9},
       "{\"data\":\"\xC3\xA9\",\"dir\":\"tx\",\"hex\":\"C3 A9\",\"ts\":"},
      {"bytes",
       [&] {
         // 1 and 171 are 01 and AB in hex. For raw bytes the line's data is that hex text, not the
         // bytes read as characters.
         return send_bytes(app_, state_, "P", std::vector<uint8_t>{1, 171});
       },
       {0x01, 0xAB},
       R"({"data":"01 AB","dir":"tx","hex":"01 AB","ts":)"},
      {"no bytes",
       [&] { return send_bytes(app_, state_, "P", std::vector<uint8_t>{}); },
       {},
       R"({"data":"","dir":"tx","hex":"","ts":)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = log_lines(dir_).size();
    ASSERT_TRUE(c.send());
    EXPECT_EQ(pty.read(c.on_wire.size(), 200ms), c.on_wire);
    auto lines = log_lines(dir_);
    // Even a send of no bytes has to add a line, so the count grows by one for each case.
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_TRUE(lines.back().starts_with(c.line)) << lines.back();
    EXPECT_NO_THROW(nlohmann::json::parse(lines.back()).at("ts").get<uint64_t>());
  }
  // The WebSocket server's writes log nothing.
  ASSERT_TRUE(write_port_and_wait(state_, "P", "ws"));
  EXPECT_EQ(pty.read(2), bytes_of("ws"));
  // One line per case: neither the send made before recording nor the server's write has added
  // any.
  EXPECT_EQ(log_lines(dir_).size(), std::size(cases));
}

TEST_F(PortCommandsTest, ASendThatStallsPartWayLogsThePartTheDeviceTookAndSaysHowMuch) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", ""));
  // Nobody reads the other side: the device takes what fits in its buffers, then stalls.
  std::string text;
  while (text.size() < 512 * 1024) text += "\xC3\xA9 sample\r\n";
  // The text is at least 512 KiB, far more than the terminal buffers, so the write takes a first
  // part and then times out.
  auto sent = send_data(app_, state_, "P", text);
  ASSERT_FALSE(sent);

  std::vector<uint8_t> taken;
  // Empties the device side until it stays silent for 200 ms. The count of bytes found here is the
  // measure for the error text and the log line.
  for (auto more = pty.read(1, 1s); !more.empty(); more = pty.read(1, 200ms)) {
    taken.insert(taken.end(), more.begin(), more.end());
  }
  ASSERT_GT(taken.size(), 0u);
  ASSERT_LT(taken.size(), text.size());
  EXPECT_EQ(sent.error().text,
            fmt::format("Write timed out ({} of {} bytes sent)", taken.size(), text.size()));
  const auto lines = log_lines(dir_);
  ASSERT_EQ(lines.size(), 1u);
  const auto line = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(line.at("dir"), "tx");
  const std::string hex = line.at("hex");
  // Each byte takes two digits and a space, with no space after the last: C3 A9 is 2 * 3 - 1 = 5
  // characters.
  EXPECT_EQ(hex.size(), taken.size() * 3 - 1) << "one hex pair per byte the device took";
  EXPECT_EQ(hex.substr(0, 8), "C3 A9 20");
  const std::string data = line.at("data");
  EXPECT_EQ(data.substr(0, 9), "\xC3\xA9 sample");
  // The cut can fall between C3 and A9. A replacement character for the lone C3 takes three bytes
  // where one was sent, hence the two extra.
  EXPECT_LE(data.size(), taken.size() + 2) << "the data is the part that was sent";
}

TEST_F(PortCommandsTest, AnswersTheTextsOfAPortThatIsNotOpen) {
  struct Case {
    const char* name;
    std::function<Result<>()> call;
    std::string text;
  };
  // Sends from a window say "not connected", the other calls "not open", so the texts cannot be
  // merged into one. COM9 is closed in the start_logging rows too: a missing vault or a path
  // leading out of it is reported before the closed port.
  const Case cases[] = {
      {"close_port",
       [&]() -> Result<> {
         // A successful close returns a value, unlike the other calls, so it is reduced here to
         // the plain result the table holds.
         if (auto closed = close_port(state_, "COM9"); !closed) return closed.error();
         return {};
       },
       "Port COM9 is not open"},
      {"reset_port", [&] { return reset_port(app_, state_, "COM9"); }, "Port COM9 is not open"},
      {"set_baud_rate", [&] { return set_baud_rate(state_, "COM9", 9600); },
       "Port COM9 is not open"},
      {"send_data", [&] { return send_data(app_, state_, "COM9", "x"); },
       "Port COM9 is not connected"},
      {"send_bytes", [&] { return send_bytes(app_, state_, "COM9", bytes_of("x")); },
       "Port COM9 is not connected"},
      {"send_break", [&] { return send_break(state_, "COM9"); }, "Port COM9 is not open"},
      {"write_port", [&] { return write_port_and_wait(state_, "COM9", "x"); },
       "Port COM9 is not open"},
      {"start_logging", [&] { return vault::start_logging(state_, dir_, "COM9", "a"); },
       "Port COM9 is not open"},
      {"start_logging without vault",
       [&] { return vault::start_logging(state_, std::nullopt, "COM9", "a"); },
       "Vault not initialized"},
      {"start_logging outside the vault",
       [&] { return vault::start_logging(state_, dir_, "COM9", "../a"); }, "Invalid path"},
      {"stop_logging", [&] { return stop_logging(state_, "COM9"); }, "Port COM9 is not open"},
      {"open_port of a missing device",
       [&] {
         return open_port(app_, state_, *std::make_shared<FakeLister>(), "/dev/vellox-none",
                          kSettings);
       },
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = c.call();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, c.text);
  }
}

TEST_F(PortCommandsTest, StartLoggingChecksTheVaultAndThePathBeforeThePort) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  // The path "a/../../b" goes one folder down and two up, so it would end beside the vault
  // although it begins inside.
  for (std::string_view rel : {"/abs", "a/../../b", "x/..\0y"}) {
    auto result = vault::start_logging(state_, dir_, "P", rel);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, "Invalid path");
  }
  EXPECT_EQ(vault::start_logging(state_, std::nullopt, "P", "a").error().text,
            "Vault not initialized");
  // The folder is made first because starting a recording does not create it; a missing one is an
  // error.
  std::filesystem::create_directories(dir_ / "Auto Log/run");
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", "Auto Log/run"));
  EXPECT_EQ(session("P").log_folder->folder, dir_ / "Auto Log/run");
  ASSERT_TRUE(stop_logging(state_, "P"));
  // Stopping empties the folder but keeps the object around it, so it can still be asked. Stopping
  // again is no error.
  EXPECT_EQ(session("P").log_folder->folder, std::nullopt);
  EXPECT_TRUE(stop_logging(state_, "P"));
}

TEST_F(PortCommandsTest, StartLoggingIntoAFolderThatCannotTakeTheLogFailsAndKeepsTheRecording) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  std::filesystem::create_directory(dir_ / "good");
  // A plain file in the middle of the path, a read-only mount, and a directory named log.jsonl
  // each make opening the log fail in a different way.
  std::ofstream(dir_ / "a file") << "x";
  testing::TmpfsMount read_only(dir_ / "ro", "size=16k", true);
  std::filesystem::create_directories(dir_ / "log is a folder/log.jsonl");
  struct Case {
    std::string_view rel, text;
    bool needs_mount = false;
  };
  for (const Case& c :
       {Case{"missing", "No such file or directory"}, Case{"a file/sub", "Not a directory"},
        Case{"log is a folder", "Is a directory"}, Case{"ro", "Read-only file system", true}}) {
    SCOPED_TRACE(c.rel);
    // Mounting may not be permitted where the tests run; then just this case is passed over.
    if (c.needs_mount && !read_only.mounted()) continue;
    // Puts the recording back into a known folder before each case, so a failed start that stopped
    // or moved it would show.
    ASSERT_TRUE(vault::start_logging(state_, dir_, "P", "good"));
    auto result = vault::start_logging(state_, dir_, "P", c.rel);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, c.text);
    EXPECT_EQ(session("P").log_folder->folder, dir_ / "good") << "still recording as before";
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "good/log.jsonl")) << "opened as recording started";
  // Comes last, so the other cases have been checked before the test is marked as skipped.
  if (!read_only.mounted()) GTEST_SKIP() << "cannot mount a read-only tmpfs here";
}

TEST_F(PortCommandsTest, OpenPortTakesTheUsbIdentityOfTheListedPortAndKeepsTheSettingsAsGiven) {
  auto& usb = make_pty();
  auto& plain = make_pty();
  FakeLister lister;
  // The USB port is listed without a serial number, and the identity kept for the session must
  // leave it empty too.
  lister.set({testing::usb_port(usb.path(), std::nullopt), ListedPort{plain.path(), PciPort{}}});
  // Nine data bits, zero stop bits and "Even" with a capital are unusual settings. Opening still
  // succeeds, and the session keeps them unchanged instead of the values really applied.
  const PortSettings odd{9600, 9, "Even", 0, "rts"};
  ASSERT_TRUE(open_port(app_, state_, lister, usb.path(), odd));
  ASSERT_TRUE(open_port(app_, state_, lister, plain.path(), kSettings));
  EXPECT_EQ(session(usb.path()).usb_id, (UsbDeviceId{0x0403, 0x6001, std::nullopt}));
  EXPECT_EQ(session(usb.path()).settings, odd);
  EXPECT_EQ(session(plain.path()).usb_id, std::nullopt);

  auto names = open_port_names(state_);
  // Both lists are sorted because the order of the open names is not part of what is tested.
  std::sort(names.begin(), names.end());
  auto expected = std::vector<std::string>{usb.path(), plain.path()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST_F(PortCommandsTest, ListsThePortsInListingOrderOrTheFailure) {
  FakeLister lister;
  // No ports is an empty list, not an error.
  EXPECT_TRUE(list_ports(lister)->empty());
  lister.set({ListedPort{"/dev/ttyS0", UnknownPort{}}, testing::usb_port("/dev/ttyUSB0")});
  auto items = list_ports(lister);
  ASSERT_TRUE(items);
  EXPECT_EQ(
      records::port_list_to_json(*items),
      R"json([{"name":"/dev/ttyS0","port_type":"Unknown"},{"name":"/dev/ttyUSB0","port_type":"USB (vid 0403, pid 6001, serial number SN1, manufacturer Maker, product Cable)"}])json");
}

TEST_F(PortCommandsTest, ASecondOpenOfTheSameDeviceIsRetriedAndFailsBusy) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  // Fourteen pauses of 300 ms are 4.2 s, so a caller that opens a busy device is blocked for at
  // least that long.
  const auto started = std::chrono::steady_clock::now();
  // Under another key: the device itself is held.
  auto again = open(pty.path(), "Q");
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().text.find("busy"), std::string::npos) << again.error().text;
  // 15 attempts, 14 pauses of 300 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 14 * 300ms);
  // The failed open must leave no entry behind under Q.
  EXPECT_EQ(open_port_names(state_), std::vector<std::string>{"P"});
}

TEST_F(PortCommandsTest, ABusyDeviceIsOpenedOnceTheOtherProgramLetsGo) {
  auto& pty = make_pty();
  // Stands for another program: it has its own descriptor and takes the exclusive lock on it.
  // O_NOCTTY keeps the terminal from becoming the test's controlling one.
  UniqueFd other(::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
  // With pauses of 300 ms the attempts fall near 0, 300, 600 and 900 ms. Letting go at 700 ms
  // makes the early ones fail and leaves plenty to succeed.
  std::thread release([&] {
    std::this_thread::sleep_for(700ms);
    other.reset();
  });
  auto opened = open(pty.path(), "P");
  // Joined before the check: the thread uses a local descriptor by reference, and a std::thread
  // destroyed while joinable ends the program.
  release.join();
  EXPECT_TRUE(opened) << opened.error().text;
}

TEST_F(PortCommandsTest, ASessionKeyIsOpenOnlyOnce) {
  auto& first = make_pty();
  auto& second = make_pty();
  ASSERT_TRUE(open(first.path(), "P"));
  auto again = open(second.path(), "P");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text, "Session P is already open");
  // The test gives up its own hold on the device first, since that would count as a holder. What
  // is checked is that the refused open has let go of the second device.
  second.release_slave();
  EXPECT_TRUE(second.device_released());
  // The refusal must not disturb the session that already has the key: its reader still delivers
  // data.
  first.write(std::string("still here"));
  EXPECT_EQ(app_.wait_for("serial-data", 1).size(), 1u);
}

TEST_F(PortCommandsTest, CloseAndExitStopTheReaderAndReleaseTheDevice) {
  auto& closed = make_pty();
  auto& at_exit_a = make_pty();
  auto& at_exit_b = make_pty();
  ASSERT_TRUE(open(closed.path(), "C"));
  ASSERT_TRUE(open(at_exit_a.path(), "A"));
  ASSERT_TRUE(open(at_exit_b.path(), "B"));

  ASSERT_TRUE(close_port(state_, "C"));
  closed.release_slave();
  EXPECT_TRUE(closed.device_released());
  // The first close removed the key, so the second finds nothing and says so.
  EXPECT_EQ(close_port(state_, "C").error().text, "Port C is not open");

  // The exit path ends the sessions that remain, and like a single close it must leave their
  // devices free.
  stop_all_sessions(*state_.port_sessions);
  EXPECT_TRUE(open_port_names(state_).empty());
  for (auto* pty : {&at_exit_a, &at_exit_b}) {
    pty->release_slave();
    EXPECT_TRUE(pty->device_released());
  }
}

TEST_F(PortCommandsTest, ClosePortForgetsALostPortWaitingUnderItsKey) {
  {
    // The lock is confined to this block, so it is released before the close, which works on the
    // same list of waiting ports.
    std::lock_guard lock(state_.disconnected_ports->mutex);
    auto& ports = state_.disconnected_ports->ports;
    ports.push_back(vellox::testing::waiting_port("COM5", kSettings, UsbDeviceId{1, 2, {}}, {}, 7));
    ports.push_back(vellox::testing::waiting_port("COM6", kSettings, UsbDeviceId{1, 3, {}}, {}, 8));
  }
  // Nothing is open under COM5, but a lost port waits there, and forgetting it counts as a
  // successful close. COM6 must stay, and a second close finds neither an open nor a waiting port.
  EXPECT_TRUE(close_port(state_, "COM5"));
  ASSERT_EQ(parked().size(), 1u);
  EXPECT_EQ(parked()[0].session_key, "COM6");
  EXPECT_EQ(close_port(state_, "COM5").error().text, "Port COM5 is not open");
}

TEST_F(PortCommandsTest, ChangesTheBaudRateAndKeepsItForTheReset) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  ASSERT_TRUE(set_baud_rate(state_, "P", 230400));
  // Read from the terminal itself, so the test sees the rate that took effect and not just the
  // number the session stores.
  EXPECT_EQ(get_custom_baud(pty.slave()).value(), 230400u);
  EXPECT_EQ(session("P").settings.baud_rate, 230400u);

  ASSERT_TRUE(set_baud_rate(state_, "P", 9600));
  // The reset opens the device again with the session's stored settings. Had the change not been
  // stored there, the reset would bring back the rate from the first open.
  ASSERT_TRUE(reset_port(app_, state_, "P"));
  EXPECT_EQ(session("P").settings.baud_rate, 9600u);
  EXPECT_EQ(get_custom_baud(pty.slave()).value(), 9600u);
}

TEST_F(PortCommandsTest, ResetReopensUnderTheKeyAndGoesOnRecordingIntoTheSameLog) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  ASSERT_TRUE(vault::start_logging(state_, dir_, "P", ""));
  pty.write(std::string("before"));
  // Waits until the reader has taken "before", so that it is in the log before the reset closes
  // the device.
  app_.wait_for("serial-data", 1);
  const uint64_t old_id = session("P").id;

  ASSERT_TRUE(reset_port(app_, state_, "P"));
  // The key stays but the session behind it is a new one, so the log going on below shows the
  // recording was handed over.
  EXPECT_NE(session("P").id, old_id);
  pty.write(std::string("after"));
  app_.wait_for("serial-data", 2);
  ASSERT_TRUE(send_data(app_, state_, "P", "sent"));

  auto lines = log_lines(dir_);
  // One line from before the reset and two from after it, in the same file: the reopened port
  // appends and does not start the log anew.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(lines[1]).at("data"), "after");
  EXPECT_EQ(nlohmann::json::parse(lines[2]).at("dir"), "tx");
  // The reset closes the device on purpose, so the windows must not hear of it as an error.
  EXPECT_TRUE(app_.events("serial-error").empty());
}

// A break cannot be seen through a pseudo-terminal; its clearing thread can:
// it keeps the write side open for 300 ms, even after the port is closed.
TEST_F(PortCommandsTest, BreakIsClearedByAThreadThatHoldsThePortFor300Ms) {
  auto& pty = make_pty();
  ASSERT_TRUE(open(pty.path(), "P"));
  ASSERT_TRUE(send_break(state_, "P"));
  // A second break while the first is still being held must also succeed.
  ASSERT_TRUE(send_break(state_, "P"));
  ASSERT_TRUE(close_port(state_, "P"));
  pty.release_slave();
  // Half way through the 300 ms the device must still be held, although the port is closed and the
  // test has let go. The next check waits longer and must see it free.
  EXPECT_FALSE(pty.device_released(150ms));
  EXPECT_TRUE(pty.device_released());
}

// A recording change writes the lines the reader held back before it moves or
// stops the recording, holding the session's recording (its log folder lock)
// and not the open-ports map. While it waits for the recording (held here by
// the test, as the reader holds it through a long write to a slow disk), the
// map stays free and another port's calls go on; then every held line reaches
// the log, once.
TEST_F(PortCommandsTest, ARecordingChangeWaitingOnItsRecordingHoldsUpNoOtherPort) {
  struct Case {
    const char* name;
    std::function<Result<>()> change;
  };
  const Case cases[] = {
      {"start_logging into another folder",
       [&] { return vault::start_logging(state_, dir_, "A", "other"); }},
      {"stop_logging", [&] { return stop_logging(state_, "A"); }},
  };
  auto& pty_a = make_pty();
  auto& pty_b = make_pty();
  ASSERT_TRUE(open(pty_a.path(), "A"));
  ASSERT_TRUE(open(pty_b.path(), "B"));
  std::filesystem::create_directories(dir_ / "other");
  std::string held;
  // Each line is 63 digits and a line feed, 64 bytes. The numbers differ, so a lost, repeated or
  // misplaced line shows in the comparison.
  for (int i = 0; i < 4096; ++i) held += fmt::format("{:063}\n", i);  // 256 KiB

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = dir_ / "held";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(vault::start_logging(state_, dir_, "A", "held"));
    const std::shared_ptr<PortSession> a = session_of(state_, "A");
    ASSERT_NE(a, nullptr);
    // A future from std::async waits for its task when destroyed. If a check ends the test early,
    // the lock declared after it is released first; the other way round, the task would wait for
    // the lock and the test for the task.
    std::future<Result<>> changed;  // declared before the lock: let go of first on the way out
    std::unique_lock recording(a->log_folder->mutex);
    a->log_folder->held_lines = held;
    // The change takes its own share of the recording once it has found it, so a count above this
    // one means it has come that far.
    const long holders = a->log_folder.use_count();

    changed = std::async(std::launch::async, c.change);
    // The change holds the recording once it has found it: it waits for the recording's lock now.
    ASSERT_TRUE(eventually([&] { return a->log_folder.use_count() > holders; }, 30s));
    // Tried and not waited for: were the map held by the change, a plain lock would hang here,
    // since the change itself waits for the test.
    const bool map_free = state_.port_sessions->mutex.try_lock();
    if (map_free) state_.port_sessions->mutex.unlock();
    EXPECT_TRUE(map_free) << "the open-ports map is held while the change waits";
    // Sending on B needs the map, so it is attempted only when the map was found free.
    if (map_free) {
      ASSERT_TRUE(send_data(app_, state_, "B", "go on"));
      EXPECT_EQ(pty_b.read_text(5), "go on");
      EXPECT_EQ(serial::open_port_names(state_).size(), 2u);
    }

    recording.unlock();
    // Waits for the change to finish, so the file read next holds whatever it was going to write.
    EXPECT_TRUE(changed.get());
    // The lines belong to the folder recorded into when they were held back, even if the change
    // moves on to "other".
    std::ifstream in(folder / "log.jsonl", std::ios::binary);
    // Compared as a plain condition, so a failure does not print 256 KiB of text twice.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == held)
        << "every held line, once";
    // A recording goes on in an existing log, so the folder is removed to let the next case start
    // from an empty one.
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace vellox::serial
