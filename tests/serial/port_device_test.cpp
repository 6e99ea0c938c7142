/*
 * Drives PortDevice against pseudo-terminals, with no serial hardware needed: the device opens the
 * path of a PtyPair, and the test plays the other side by writing, reading or closing the pair.
 * Settings are read back through the pair's slave descriptor, which shares its terminal state with
 * the device. Bytes may arrive in several pieces, so expected input is collected by polling before
 * it is compared. One table of line settings feeds both the plain termios mapping and a real open.
 */
#include "serial/port_device.hpp"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "serial/port_custom_baud.hpp"
#include "serial/port_termios.hpp"
#include "support/pty_pair.hpp"

namespace vellox::serial {
namespace {

using namespace std::chrono_literals;
using vellox::testing::eventually;
using vellox::testing::PtyPair;

constexpr auto kTimeout = 100ms;

// Turns a failed open into an exception carrying the error text, so a test that needs a working
// device stops there with the reason instead of using an empty result.
PortDevice open_ok(const std::string& path, LineSettings settings = {}) {
  auto device = PortDevice::open(path, settings, kTimeout);
  if (!device) throw std::runtime_error(device.error().text);
  return std::move(*device);
}

// Gathers input until at least count bytes are in or a read fails. The outcome of the polling is
// ignored: bytes that never come give a short vector, which the caller's comparison reports. A
// read may take up to 4096 bytes, so the result can also hold more than count.
std::vector<uint8_t> read_some(PortDevice& device, std::size_t count) {
  std::vector<uint8_t> got;
  std::vector<uint8_t> buffer(4096);
  eventually([&] {
    auto n = device.read(buffer);
    if (n) got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*n));
    return got.size() >= count || !n;
  });
  return got;
}

// The exclusive flag belongs to the terminal, not to one descriptor, so the pair's slave
// descriptor shows what the device has set. If the ioctl fails, the flag stays 0 and reads as not
// exclusive.
bool exclusive_mode(int fd) {
  int on = 0;
  ::ioctl(fd, TIOCGEXCL, &on);
  return on != 0;
}

TEST(PortDeviceTest, FailsAtOnceWithTheSystemTextForAMissingOrUnfitPath) {
  const auto file = std::filesystem::temp_directory_path() / "vellox_port_device_plain_file";
  // The temporary stream closes at the end of this statement, so the file exists with its content
  // before the open. It is a regular file, so terminal calls on it fail with ENOTTY, whose text
  // the second case expects.
  std::ofstream(file) << "x";
  struct Case {
    std::string path;
    std::string text;
  };
  for (const Case& c : {Case{"/dev/vellox-no-such-port", "No such file or directory"},
                        Case{file.string(), "Inappropriate ioctl for device"}}) {
    SCOPED_TRACE(c.path);
    auto device = PortDevice::open(c.path, {}, kTimeout);
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error().text, c.text);
  }
  std::filesystem::remove(file);
}

TEST(PortDeviceTest, PassesEveryByteThroughUnchangedBothWays) {
  PtyPair pty;
  auto device = open_ok(pty.path());
  // In its usual modes a terminal acts on many of these bytes: 0x11 and 0x13 are flow control,
  // 0x03 and 0x1A raise signals, 0x7F erases, and 0x0D may become 0x0A. They survive only if the
  // line is raw.
  const std::vector<uint8_t> bytes{0x00, 0x11, 0x13, 0x7F, 0xFF, 0x0D, 0x0A, 0x03, 0x1A};
  pty.write(bytes);
  EXPECT_EQ(read_some(device, bytes.size()), bytes);
  ASSERT_TRUE(device.write_all(bytes));
  EXPECT_EQ(pty.read(bytes.size()), bytes);
}

TEST(PortDeviceTest, ReadGivesZeroWhenNothingArrivesWithinTheTimeOut) {
  PtyPair pty;
  auto device = open_ok(pty.path());
  std::vector<uint8_t> buffer(16);
  auto n = device.read(buffer);
  // Silence is a success with a count of zero. That keeps it apart from a hang-up, which has to be
  // an error.
  ASSERT_TRUE(n) << n.error().text;
  EXPECT_EQ(*n, 0u);
}

TEST(PortDeviceTest, ReadFailsOnceTheOtherSideIsGoneAfterDeliveringWhatWasSent) {
  PtyPair pty;
  auto device = open_ok(pty.path());
  pty.release_slave();
  pty.write(std::string("bye"));
  // The bytes are taken before the master closes, so the reads that follow have nothing left to
  // deliver and can show only the hang-up.
  EXPECT_EQ(read_some(device, 3), (std::vector<uint8_t>{'b', 'y', 'e'}));
  pty.close_master();
  std::vector<uint8_t> buffer(16);
  // A hang-up must read as a failure, never as an endless series of empty reads.
  int empty_reads = 0;
  // Zero is just a starting value, overwritten by the first read. With a wait of 100 ms per read,
  // the cap of 50 ends a run of empty reads after about 5 seconds.
  Result<std::size_t> n = std::size_t{0};
  while ((n = device.read(buffer)) && *n == 0 && empty_reads < 50) ++empty_reads;
  EXPECT_FALSE(n);
  EXPECT_LT(empty_reads, 50);
}

// The reader's call while data streams in: no wait, and a hang-up it cannot
// see still fails the next waiting read.
TEST(PortDeviceTest, ReadWithoutWaitTakesWhatArrivedAndLeavesTheHangUpToTheNextWait) {
  PtyPair pty;
  auto device = open_ok(pty.path());
  pty.release_slave();
  // Smaller than the ten bytes sent below, so they need at least three reads, such as 4, 4 and 2.
  // What one read leaves behind must come with the next, in order.
  std::vector<uint8_t> buffer(4);
  auto n = device.read(buffer, 0ms);
  ASSERT_TRUE(n) << n.error().text;
  EXPECT_EQ(*n, 0u);

  pty.write(std::string("0123456789"));
  std::vector<uint8_t> got;
  eventually([&] {
    // The outer result is reused, so a failed read ends the polling early and the comparison below
    // shows how much had arrived.
    n = device.read(buffer, 0ms);
    if (n) got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*n));
    if (n) {
      EXPECT_LE(*n, buffer.size());
    }
    return got.size() >= 10 || !n;
  });
  EXPECT_EQ(std::string(got.begin(), got.end()), "0123456789");

  pty.close_master();
  n = device.read(buffer, 0ms);
  if (n) {
    EXPECT_EQ(*n, 0u);  // a hang-up seen or not, nothing to take
  }
  int empty_reads = 0;
  while ((n = device.read(buffer)) && *n == 0 && empty_reads < 50) ++empty_reads;
  EXPECT_FALSE(n);
}

// Pairs settings with the termios flags they should give. The pseudo-terminal test checks only the
// flags that such a device keeps, so size, parity and odd serve the plain mapping test alone.
struct LineCase {
  const char* name;
  LineSettings settings;
  tcflag_t size;
  bool parity, odd, two_stop, rtscts, xon;
};
// Together the rows use each data size from five to eight, no, even and odd parity, one and two
// stop bits, and all three kinds of flow control. 250000 and 31250 have no termios speed constant,
// so they need the custom baud path.
const LineCase kLineCases[] = {
    {"8N1 none",
     {115200, DataBits::Eight, Parity::None, StopBits::One, FlowControl::None},
     CS8,
     false,
     false,
     false,
     false,
     false},
    {"7E2 hardware",
     {9600, DataBits::Seven, Parity::Even, StopBits::Two, FlowControl::Hardware},
     CS7,
     true,
     false,
     true,
     true,
     false},
    {"5O1 software",
     {250000, DataBits::Five, Parity::Odd, StopBits::One, FlowControl::Software},
     CS5,
     true,
     true,
     false,
     false,
     true},
    {"6N2",
     {31250, DataBits::Six, Parity::None, StopBits::Two, FlowControl::None},
     CS6,
     false,
     false,
     true,
     false,
     false},
};

TEST(PortDeviceTest, MapsLineSettingsToRawTermios) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    struct termios tio {};
    tio.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CRTSCTS;  // leftovers of an earlier user
    tio.c_iflag = IXON | IXOFF | IXANY | ICRNL;
    tio.c_lflag = ICANON | ECHO | ISIG;
    make_raw_line(tio, c.settings);
    // The size is a field of several bits, not one flag. On Linux CS5 is zero and CS8 sets the
    // whole field, so the 5O1 row passes only if the old size is cleared first.
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
    EXPECT_EQ((tio.c_cflag & PARENB) != 0, c.parity);
    EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.two_stop);
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.rtscts);
    EXPECT_EQ((tio.c_iflag & IXON) != 0, c.xon);
    EXPECT_EQ((tio.c_iflag & IXOFF) != 0, c.xon);
    EXPECT_EQ(tio.c_iflag & (IXANY | ICRNL), 0u);
    // CLOCAL makes the terminal ignore the modem's carrier line, and CREAD turns the receiver on.
    // Both are required whatever the flow control.
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // With both at zero a read on the terminal returns at once with what is there, so the driver
    // itself adds no wait.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
  }
}

// A pseudo-terminal keeps 8 data bits and no parity whatever is asked; the rest reaches the device.
TEST(PortDeviceTest, OpensWithTheLineSettings) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    PtyPair pty;
    auto device = open_ok(pty.path(), c.settings);
    struct termios tio {};
    ASSERT_EQ(::tcgetattr(pty.slave(), &tio), 0);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.two_stop);
    EXPECT_EQ((tio.c_cflag & CRTSCTS) != 0, c.rtscts);
    EXPECT_EQ((tio.c_iflag & IXON) != 0, c.xon);
    EXPECT_EQ((tio.c_lflag & (ICANON | ECHO)), 0u);
    auto baud = get_custom_baud(pty.slave());
    ASSERT_TRUE(baud);
    EXPECT_EQ(*baud, c.settings.baud_rate);
  }
}

TEST(PortDeviceTest, ChangesTheBaudRateAndClearsPendingInput) {
  PtyPair pty;
  auto device = open_ok(pty.path());
  ASSERT_TRUE(device.set_baud_rate(1000000));
  EXPECT_EQ(get_custom_baud(pty.slave()).value(), 1000000u);
  pty.write(std::string("stale"));
  // Waits until all five bytes are in the slave's input queue. Clearing any earlier could miss
  // some of them, and they would then turn up in front of "new".
  ASSERT_TRUE(eventually([&] {
    int pending = 0;
    ::ioctl(pty.slave(), FIONREAD, &pending);
    return pending == 5;
  }));
  ASSERT_TRUE(device.clear_input());
  pty.write(std::string("new"));
  EXPECT_EQ(read_some(device, 3), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

TEST(PortDeviceTest, SetsAndClearsABreak) {
  PtyPair pty;
  auto device = open_ok(pty.path());
  EXPECT_TRUE(device.set_break());
  EXPECT_TRUE(device.clear_break());
}

TEST(PortDeviceTest, HoldsTheDeviceExclusivelyUntilTheLastHandleCloses) {
  PtyPair pty;
  // Held in an optional so that the first handle can be closed in the middle of the test while the
  // clone lives on.
  std::optional<PortDevice> first = open_ok(pty.path());
  auto clone = first->try_clone();
  ASSERT_TRUE(clone);
  EXPECT_TRUE(exclusive_mode(pty.slave()));

  auto second = PortDevice::open(pty.path(), {}, kTimeout);
  ASSERT_FALSE(second);
  // "busy" for the opening's retries, and who holds it for the user.
  EXPECT_EQ(second.error().text,
            "Device or resource busy: another program, or another instance of Vellox, holds " +
                pty.path());

  // The clone alone still holds the device, and still works.
  first.reset();
  EXPECT_FALSE(PortDevice::open(pty.path(), {}, kTimeout));
  ASSERT_TRUE(clone->write_all(std::vector<uint8_t>{'k'}));
  EXPECT_EQ(pty.read(1), (std::vector<uint8_t>{'k'}));

  // Storing an error in the result destroys the clone, the last handle. The pair still has the
  // terminal open, so the exclusive flag would outlive a plain close and has to be cleared
  // explicitly.
  clone = Error{"closed"};
  EXPECT_FALSE(exclusive_mode(pty.slave()));
  EXPECT_TRUE(PortDevice::open(pty.path(), {}, kTimeout));
}

}  // namespace
}  // namespace vellox::serial
