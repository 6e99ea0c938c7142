#pragma once
// Finding ports in a listing: by exact name, by USB identity, and the text
// that names a port's kind in the port picker's list. Every search lists the
// ports anew; nothing is cached. Thread-safe.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serial/port_lister.hpp"
#include "serial/port_settings.hpp"

namespace vellox::serial {

// The descriptive text of a port's kind: "USB (vid 0403, pid 6001, serial number
// A1B2, manufacturer FTDI, product FT232R)" with "none" for an absent text, or
// "PCI", "Bluetooth", "Unknown".
[[nodiscard]] std::string port_type_text(const PortKind& kind);

// The first port named exactly `name` (case-sensitive), or null. Points into `ports`.
[[nodiscard]] const ListedPort* find_port_by_name(const std::vector<ListedPort>& ports,
                                                  std::string_view name);

// The identity of a USB port; none for any other kind.
[[nodiscard]] std::optional<UsbDeviceId> usb_id_of(const ListedPort& port);

// True when `port` is a USB port with the same vendor id, product id and serial
// number (both absent, or both present and equal character for character).
[[nodiscard]] bool matches_usb_id(const ListedPort& port, const UsbDeviceId& id);

// The name of the first listed port that matches `id`; none when nothing
// matches or the ports cannot be listed.
[[nodiscard]] std::optional<std::string> find_port_by_usb_id(PortLister& lister,
                                                             const UsbDeviceId& id);

}  // namespace vellox::serial
