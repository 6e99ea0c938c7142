#pragma once
// The serial ports present at the moment of asking, with their kind and, for
// USB ports, the device's identity. The program's lister asks the system each
// time it is called; tests replace it to present USB devices on
// pseudo-terminals. Implementations must be thread-safe.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.hpp"

namespace vellox::serial {

struct UsbPortInfo {
  uint16_t vid = 0;
  uint16_t pid = 0;
  std::optional<std::string> serial_number;
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
};
struct PciPort {};
struct BluetoothPort {};
struct UnknownPort {};

using PortKind = std::variant<UsbPortInfo, PciPort, BluetoothPort, UnknownPort>;

struct ListedPort {
  std::string name;  // the device path ("/dev/ttyUSB0")
  PortKind kind;
};

class PortLister {
 public:
  virtual ~PortLister() = default;
  // The ports present now, in the system's order, or the system's failure text.
  [[nodiscard]] virtual Result<std::vector<ListedPort>> list_ports() = 0;
};

// The system's ports (libserialport), followed by `extra_ports` as ports of unknown kind.
[[nodiscard]] std::shared_ptr<PortLister> make_system_port_lister(
    std::vector<std::string> extra_ports);

// The device paths named in `value` (the VELLOX_EXTRA_PORTS form: colon-separated;
// empty parts are skipped).
[[nodiscard]] std::vector<std::string> parse_extra_ports(std::string_view value);

// The lister the commands and the reconnect task use. The first call builds the
// system lister with the VELLOX_EXTRA_PORTS of the environment at that moment.
[[nodiscard]] std::shared_ptr<PortLister> current_port_lister();
// Replaces the lister for every later call of current_port_lister() (tests);
// null makes the next call build the system lister again.
void replace_port_lister(std::shared_ptr<PortLister> lister);

// "VVVV:PPPP:serial" for a USB port in `lister`'s current list; none for any
// other kind of port, a port not in the list, or a list that cannot be read.
[[nodiscard]] std::optional<std::string> port_device_id(PortLister& lister,
                                                        const std::string& port_name);

}  // namespace vellox::serial
