/*
 * Describes, identifies and finds listed ports, with no state of its own. The USB alternative of a
 * port's kind decides: usb_id_of turns it into an identity, matches_usb_id compares that, and
 * find_port_by_usb_id runs the comparison over a fresh listing, so a device is found even when its
 * path has changed.
 */
#include "serial/port_discovery.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vellox::serial {
namespace {

// Merges several lambdas into one callable for std::visit; a kind added to PortKind without a
// lambda in port_type_text then fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::string_view or_none(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view("none");
}

}  // namespace

std::string port_type_text(const PortKind& kind) {
  return std::visit(Overloaded{
                        [](const UsbPortInfo& usb) {
                          return fmt::format(
                              "USB (vid {:04X}, pid {:04X}, serial number {}, manufacturer {}, "
                              "product {})",
                              usb.vid, usb.pid, or_none(usb.serial_number),
                              or_none(usb.manufacturer), or_none(usb.product));
                        },
                        [](const PciPort&) { return std::string("PCI"); },
                        [](const BluetoothPort&) { return std::string("Bluetooth"); },
                        [](const UnknownPort&) { return std::string("Unknown"); },
                    },
                    kind);
}

const ListedPort* find_port_by_name(const std::vector<ListedPort>& ports, std::string_view name) {
  auto it =
      std::find_if(ports.begin(), ports.end(), [&](const ListedPort& p) { return p.name == name; });
  return it == ports.end() ? nullptr : &*it;
}

std::optional<UsbDeviceId> usb_id_of(const ListedPort& port) {
  const auto* usb = std::get_if<UsbPortInfo>(&port.kind);
  if (usb == nullptr) return std::nullopt;
  return UsbDeviceId{usb->vid, usb->pid, usb->serial_number};
}

bool matches_usb_id(const ListedPort& port, const UsbDeviceId& id) {
  const auto own = usb_id_of(port);
  // A port that is not USB has no identity, so it matches nothing.
  return own && *own == id;
}

std::optional<std::string> find_port_by_usb_id(PortLister& lister, const UsbDeviceId& id) {
  auto ports = lister.list_ports();
  if (!ports) return std::nullopt;
  for (const auto& port : *ports) {
    // Two devices of one model without serial numbers both match, and the earlier in the listing
    // wins. The name is returned by value because the listing ends with this function.
    if (matches_usb_id(port, id)) return port.name;
  }
  return std::nullopt;
}

}  // namespace vellox::serial
