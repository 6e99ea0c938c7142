/*
 * Holds one shared lister behind a mutex, built on first use, and hands out shared pointers, so a
 * caller's lister lives on when replace_port_lister swaps it meanwhile. The mutex covers the
 * pointer only; listing runs outside it.
 */
#include "serial/port_lister.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <mutex>

#include "serial/port_discovery.hpp"

namespace vellox::serial {
namespace {

std::mutex lister_mutex;
std::shared_ptr<PortLister> lister;  // guarded by lister_mutex

}  // namespace

std::vector<std::string> parse_extra_ports(std::string_view value) {
  std::vector<std::string> paths;
  while (!value.empty()) {
    const auto colon = value.find(':');
    const auto part = value.substr(0, colon);
    if (!part.empty()) paths.emplace_back(part);
    // The last part has no colon after it, and npos + 1 would wrap to 0, remove nothing and loop
    // forever. "/dev/pts/3::/dev/pts/4" gives two paths, the empty part between the colons being
    // dropped.
    if (colon == std::string_view::npos) break;
    value.remove_prefix(colon + 1);
  }
  return paths;
}

std::shared_ptr<PortLister> current_port_lister() {
  std::lock_guard lock(lister_mutex);
  if (!lister) {
    const char* extra = std::getenv("VELLOX_EXTRA_PORTS");
    lister = make_system_port_lister(parse_extra_ports(extra != nullptr ? extra : ""));
  }
  return lister;
}

void replace_port_lister(std::shared_ptr<PortLister> replacement) {
  std::lock_guard lock(lister_mutex);
  lister = std::move(replacement);
}

std::optional<std::string> port_device_id(PortLister& lister, const std::string& port_name) {
  auto ports = lister.list_ports();
  if (!ports) return std::nullopt;
  const auto* port = find_port_by_name(*ports, port_name);
  if (port == nullptr) return std::nullopt;
  const auto* usb = std::get_if<UsbPortInfo>(&port->kind);
  if (usb == nullptr) return std::nullopt;
  // Without a serial number the second colon stays: vid 0x0403 and pid 0x6001 give "0403:6001:".
  return fmt::format("{:04X}:{:04X}:{}", usb->vid, usb->pid, usb->serial_number.value_or(""));
}

}  // namespace vellox::serial
