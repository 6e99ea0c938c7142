/*
 * Checks how stored port settings become line settings, how a port is found again by USB identity
 * or by name, and how the list of ports is put together. The lookups run on fixed lists, so they
 * do not depend on the machine. The lister tests at the end query the real system and therefore
 * look only at the tail of the list, where the extra ports belong. The last one also changes
 * process-wide state, the current lister and an environment variable, and its steps depend on
 * their order.
 */
#include "serial/port_discovery.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "serial/port_settings.hpp"

namespace vellox::serial {
namespace {

// Maker and product are the same for each port made here, because a USB identity consists only of
// vendor, product number and serial.
ListedPort usb(std::string name, uint16_t vid, uint16_t pid, std::optional<std::string> serial) {
  return ListedPort{std::move(name), UsbPortInfo{vid, pid, std::move(serial), "Maker", "Cable"}};
}

// Gives the same stored result on each call. Since it holds a Result, it can stand for a failed
// listing as well as for a list.
class FixedLister final : public PortLister {
 public:
  explicit FixedLister(Result<std::vector<ListedPort>> ports) : ports_(std::move(ports)) {}
  Result<std::vector<ListedPort>> list_ports() override { return ports_; }

 private:
  Result<std::vector<ListedPort>> ports_;
};

TEST(PortSettingsTest, MapsOnlyTheExactTextsAndValues) {
  struct Case {
    PortSettings given;
    LineSettings line;
  };
  // Text is compared with case, and anything unknown falls back to a default rather than failing:
  // in the first row 9 data bits become eight, "Even" becomes no parity, 0 stop bits become one
  // and "rts" becomes no flow control. The baud rate passes through unchanged, even 0.
  const Case cases[] = {
      {{9600, 9, "Even", 0, "rts"},
       {9600, DataBits::Eight, Parity::None, StopBits::One, FlowControl::None}},
      {{115200, 7, "even", 2, "hardware"},
       {115200, DataBits::Seven, Parity::Even, StopBits::Two, FlowControl::Hardware}},
      {{300, 5, "odd", 1, "software"},
       {300, DataBits::Five, Parity::Odd, StopBits::One, FlowControl::Software}},
      {{1200, 6, "Odd", 3, "Hardware"},
       {1200, DataBits::Six, Parity::None, StopBits::One, FlowControl::None}},
      {{0, 8, "", 2, ""}, {0, DataBits::Eight, Parity::None, StopBits::Two, FlowControl::None}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.parity + "/" + c.given.flow_control);
    const auto line = to_line_settings(c.given);
    EXPECT_EQ(line.baud_rate, c.line.baud_rate);
    EXPECT_EQ(line.data_bits, c.line.data_bits);
    EXPECT_EQ(line.parity, c.line.parity);
    EXPECT_EQ(line.stop_bits, c.line.stop_bits);
    EXPECT_EQ(line.flow_control, c.line.flow_control);
  }
}

TEST(PortDiscoveryTest, MatchesAUsbIdentityOnlyExactly) {
  const UsbDeviceId with_serial{0x0403, 0x6001, "A1B2"};
  // A missing serial is a value of its own, not a wildcard: it matches only a device that also
  // reports none.
  const UsbDeviceId without_serial{0x0403, 0x6001, std::nullopt};
  struct Case {
    const char* name;
    ListedPort port;
    UsbDeviceId id;
    bool matches;
  };
  // The USB mismatches each change one thing from the identity, so a failing row points at the
  // comparison that broke. Ports of other kinds have no identity and must not match even one
  // without a serial.
  const Case cases[] = {
      {"same identity", usb("a", 0x0403, 0x6001, "A1B2"), with_serial, true},
      {"both without serial", usb("a", 0x0403, 0x6001, std::nullopt), without_serial, true},
      {"serial differs in case", usb("a", 0x0403, 0x6001, "a1b2"), with_serial, false},
      {"device lost its serial", usb("a", 0x0403, 0x6001, std::nullopt), with_serial, false},
      {"device has a serial, identity none", usb("a", 0x0403, 0x6001, "A1B2"), without_serial,
       false},
      {"other product", usb("a", 0x0403, 0x6015, "A1B2"), with_serial, false},
      {"other vendor", usb("a", 0x10C4, 0x6001, "A1B2"), with_serial, false},
      {"PCI", ListedPort{"a", PciPort{}}, without_serial, false},
      {"Bluetooth", ListedPort{"a", BluetoothPort{}}, without_serial, false},
      {"unknown", ListedPort{"a", UnknownPort{}}, without_serial, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matches_usb_id(c.port, c.id), c.matches);
  }
}

TEST(PortDiscoveryTest, FindsTheFirstMatchingPortInListingOrder) {
  // ttyUSB1 is listed ahead of ttyUSB0 and both fit the identity, so sorting by name would give
  // the wrong answer.
  FixedLister lister(std::vector<ListedPort>{
      ListedPort{"/dev/ttyS0", PciPort{}},
      usb("/dev/ttyUSB1", 0x0403, 0x6001, std::nullopt),
      usb("/dev/ttyUSB0", 0x0403, 0x6001, std::nullopt),
  });
  EXPECT_EQ(find_port_by_usb_id(lister, {0x0403, 0x6001, std::nullopt}), "/dev/ttyUSB1");
  EXPECT_EQ(find_port_by_usb_id(lister, {0x0403, 0x6001, "X"}), std::nullopt);

  // A failed listing gives the same empty answer as no match, so the caller of this lookup cannot
  // tell the two apart.
  FixedLister failing(Error{"no listing"});
  EXPECT_EQ(find_port_by_usb_id(failing, {0x0403, 0x6001, std::nullopt}), std::nullopt);
}

TEST(PortDiscoveryTest, FindsAPortByItsExactName) {
  const std::vector<ListedPort> ports{ListedPort{"COM3", UnknownPort{}},
                                      usb("COM4", 1, 2, std::nullopt)};
  EXPECT_EQ(find_port_by_name(ports, "com3"), nullptr);
  // Must be an assertion that stops the test, since the next line dereferences the result.
  ASSERT_NE(find_port_by_name(ports, "COM4"), nullptr);
  EXPECT_EQ(usb_id_of(*find_port_by_name(ports, "COM4")), (UsbDeviceId{1, 2, std::nullopt}));
  EXPECT_EQ(usb_id_of(*find_port_by_name(ports, "COM3")), std::nullopt);
}

TEST(PortDiscoveryTest, NamesEachKind) {
  // The vendor number is padded to four hex digits, so 0x403 prints as 0403, and a missing
  // manufacturer prints as "none".
  EXPECT_EQ(port_type_text(UsbPortInfo{0x403, 0x6001, "A1", std::nullopt, "FT232R"}),
            "USB (vid 0403, pid 6001, serial number A1, manufacturer none, product FT232R)");
  EXPECT_EQ(port_type_text(PciPort{}), "PCI");
  EXPECT_EQ(port_type_text(BluetoothPort{}), "Bluetooth");
  EXPECT_EQ(port_type_text(UnknownPort{}), "Unknown");
}

TEST(PortListerTest, AppendsTheExtraPortsAsPortsOfUnknownKind) {
  // Splitting at the colons gives four pieces, two of them empty: one between the double colon and
  // one after the last. Empty pieces are dropped, which leaves two names.
  EXPECT_EQ(parse_extra_ports("/dev/pts/3::/tmp/vport:"),
            (std::vector<std::string>{"/dev/pts/3", "/tmp/vport"}));
  EXPECT_TRUE(parse_extra_ports("").empty());

  auto lister = make_system_port_lister({"/dev/pts/77", "/tmp/vport"});
  auto ports = lister->list_ports();
  ASSERT_TRUE(ports) << ports.error().text;
  // The machine's own ports come first and their number is unknown, so the checks count from the
  // end. Without this guard, the size minus 2 could wrap around for a shorter list.
  ASSERT_GE(ports->size(), 2u);
  const auto& last = ports->back();
  const auto& before = (*ports)[ports->size() - 2];
  EXPECT_EQ(before.name, "/dev/pts/77");
  EXPECT_EQ(last.name, "/tmp/vport");
  EXPECT_TRUE(std::holds_alternative<UnknownPort>(last.kind));
}

TEST(PortListerTest, TheProgramsListerReadsVelloxExtraPortsOnce) {
  replace_port_lister(nullptr);  // as at start: the next use builds the system lister
  ::setenv("VELLOX_EXTRA_PORTS", "/dev/pts/98:/dev/pts/99", 1);
  // This first use builds the lister and reads the variable. The value set afterwards comes too
  // late, so the second call must still list ports 98 and 99.
  auto lister = current_port_lister();
  ::setenv("VELLOX_EXTRA_PORTS", "/dev/pts/97", 1);
  auto ports = current_port_lister()->list_ports();
  ::unsetenv("VELLOX_EXTRA_PORTS");
  // The checks wait until the variable is unset, so a failed assertion cannot leave it behind for
  // later tests.
  ASSERT_TRUE(ports) << ports.error().text;
  ASSERT_GE(ports->size(), 2u);
  EXPECT_EQ((*ports)[ports->size() - 2].name, "/dev/pts/98");
  EXPECT_EQ(ports->back().name, "/dev/pts/99");
}

}  // namespace
}  // namespace vellox::serial
